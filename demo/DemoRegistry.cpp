/*
 * Turns the demo settings into keyfile text, feeds that text to "dconf load" in a child process,
 * and points DCONF_PROFILE at a generated profile that adds the demo's compiled database.
 * SettingsKeyFile is what WriteUserSettings sends. UseDemoMachineDatabase changes only this
 * process's environment, and the children it starts afterwards.
 */
#include "DemoRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quillmar::demo {
namespace {

// A GVariant string literal.
std::string Quoted(std::string_view Text) {
  // Each quote or backslash gets a backslash in front of it, so it's becomes 'it\'s'.
  std::string out = "'";
  for (const char c : Text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string SettingsKeyFile(const TDemoSettings& Settings) {
  const TRect& b = Settings.Bounds;
  // Width and height are derived from the rectangle's edges; for example, Left 10 and Right 718
  // give width=708.
  return "[/]\ncaption=" + Quoted(Settings.Caption) + "\ncounter=" + std::to_string(Settings.Counter) +
         "\n[window]\nleft=" + std::to_string(b.Left) + "\ntop=" + std::to_string(b.Top) +
         "\nwidth=" + std::to_string(b.Right - b.Left) + "\nheight=" + std::to_string(b.Bottom - b.Top) +
         "\n[destinations]\nfile-path=" + Quoted(Settings.FilePath) +
         "\nfile-name=" + Quoted(Settings.FileName) + "\nhost=" + Quoted(Settings.Host) + "\n";
}

bool WriteUserSettings(const TDemoSettings& Settings) {
  std::string folder = "/";
  // Backslashes become slashes, giving /com/korvo/quillmar/msggen; dconf load needs the trailing
  // slash added below to treat the path as a directory.
  for (const char c : kUserSettingsKey) folder += c == '\\' ? '/' : c;
  QProcess dconf;
  dconf.start(QStringLiteral("dconf"), {QStringLiteral("load"), QString::fromStdString(folder + "/")});
  if (!dconf.waitForStarted(3000)) return false;
  const std::string keys = SettingsKeyFile(Settings);
  dconf.write(keys.data(), static_cast<qint64>(keys.size()));
  // Closing the write channel ends dconf's input; without it, dconf load would keep waiting for
  // more keys and the wait below would run out.
  dconf.closeWriteChannel();
  if (!dconf.waitForFinished(3000)) {
    // A dconf that does not finish in time is killed and briefly waited for before failure is
    // reported.
    dconf.kill();
    dconf.waitForFinished(1000);
    return false;
  }
  return dconf.exitStatus() == QProcess::NormalExit && dconf.exitCode() == 0;
}

bool UseDemoMachineDatabase(const QString& DataFolder) {
  // A profile that is already set is left alone.
  if (!qEnvironmentVariableIsEmpty("DCONF_PROFILE")) return false;
  const QDir data(DataFolder);
  const QString database = data.absoluteFilePath(QStringLiteral("Registry.dconf"));
  if (!QFile::exists(database)) return false;
  QByteArray profile = "user-db:user\n";
  QFile system(QStringLiteral("/etc/dconf/profile/user"));
  // A readable system profile replaces the default user-db line, so its lines come before the
  // file-db line.
  if (system.open(QIODevice::ReadOnly)) profile = system.readAll() + "\n";
  profile += "file-db:" + database.toUtf8() + "\n";
  const QString path = data.absoluteFilePath(QStringLiteral("dconf.profile"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(profile) != profile.size())
    return false;
  out.close();
  return qputenv("DCONF_PROFILE", path.toUtf8());
}

}  // namespace quillmar::demo
