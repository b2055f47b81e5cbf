// QuillmarPlatform: the few services that tie the library to the system.
//
// Configuration comes from key=value lines in <sysconfdir>/5.0.conf, else
// <sysconfdir>/policies/5.0.conf, where <sysconfdir> is /etc/quillmar unless
// the environment variable QUILLMAR_SYSCONFDIR names another folder. A
// missing or malformed file gives the defaults, never an error.
//
// All functions are safe to call from any thread.
#pragma once

#include <quillmar/rtl/Exceptions.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar {

// The InstallPath setting (ends with "/"), or "" when not configured.
std::string GetInstallPath();
// The Dispatcher setting, or "QMDispatcher" when none is configured.
std::string GetDispatcherPath();
// The host name up to its first dot, at most 15 characters; "" on failure.
std::string GetComputerNameText();
// The effective user's login name, at most 80 characters; "" on failure.
std::string GetUserNameText();
// The user's documents folder with a trailing "/", or "" when unknown.
std::string GetDocumentsFolder();
// The folder of the running executable with a trailing "/".
std::string GetAppExeDir();
// The running executable's file name without folder and extension.
std::string GetAppExeName();

}  // namespace quillmar
