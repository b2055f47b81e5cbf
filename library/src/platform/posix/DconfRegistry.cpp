// Registry keys over dconf: a key is a dconf folder, a value one of its
// keys. The user's store is the user database of the dconf profile, the
// system store what the profile's other databases give. Reading maps the
// databases; no D-Bus is involved.
#include "platform/Registry.h"

#include <dconf.h>

#include <algorithm>

namespace quillmar::detail {
namespace {

// Deleters that let unique_ptr release GLib and dconf objects on every return path, including the
// early nullopt and nullptr ones.
struct TGObjectUnref {
  void operator()(void* Object) const { g_object_unref(Object); }
};
struct TVariantUnref {
  void operator()(GVariant* Value) const { g_variant_unref(Value); }
};
struct TStrvFree {
  void operator()(gchar** List) const { g_strfreev(List); }
};
struct TGFree {
  void operator()(gchar* Text) const { g_free(Text); }
};
using TClient = std::unique_ptr<DConfClient, TGObjectUnref>;
using TVariant = std::unique_ptr<GVariant, TVariantUnref>;

// "Software\Example" -> "/Software/Example/"; "" -> "/".
std::string FolderOf(std::string_view Path) {
  // Each backslash becomes a slash under a leading one. "Software\Example" gives
  // "/Software/Example", and the trailing slash is then added; "" stays "/".
  std::string folder = "/";
  for (const char c : Path) folder += c == '\\' ? '/' : c;
  // A path already ending in a backslash, as "A\", gives "/A/" and gets no second slash.
  if (folder.back() != '/') folder += '/';
  return folder;
}

// User reads only what the user database holds; System reads the value the other databases give,
// as if the user had written nothing.
DConfReadFlags FlagsOf(TRegistryStore Store) {
  return Store == TRegistryStore::User ? DCONF_READ_USER_VALUE : DCONF_READ_DEFAULT_VALUE;
}

// Every dconf key it reads is FFolder plus a name, so FFolder must start and end with "/", as
// FolderOf makes it.
class TDconfKey final : public TRegistryKey {
 public:
  TDconfKey(TClient Client, TRegistryStore Store, std::string Folder)
      : FClient(std::move(Client)), FStore(Store), FFolder(std::move(Folder)) {}

  std::vector<std::string> ValueNames() override { return Names(false); }
  std::vector<std::string> SubKeyNames() override { return Names(true); }

  std::optional<TRegistryValue> Value(const std::string& Name) override {
    const TVariant value = Read(FFolder + Name);
    if (!value) return std::nullopt;
    TRegistryValue out;
    const GVariantType* type = g_variant_get_type(value.get());
    if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
      out.Kind = TRegistryValue::vkString;
      out.Text = g_variant_get_string(value.get(), nullptr);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_INT32)) {
      out.Kind = TRegistryValue::vkNumber;
      out.Number = g_variant_get_int32(value.get());
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT32)) {
      out.Kind = TRegistryValue::vkNumber;
      // A number above 2147483647 wraps on the cast and comes out negative: 4294967295 becomes -1.
      out.Number = static_cast<std::int32_t>(g_variant_get_uint32(value.get()));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_BYTESTRING)) {
      out.Kind = TRegistryValue::vkBinary;
      gsize size = 0;
      // A bytestring is an array of one-byte elements, so the element count that comes back is
      // also its length in bytes.
      const void* data = g_variant_get_fixed_array(value.get(), &size, 1);
      out.Bytes.assign(static_cast<const char*>(data), size);
    } else {
      // g_variant_print returns a new string that the caller owns; FALSE leaves type annotations
      // out of the text.
      const std::unique_ptr<gchar, TGFree> text(g_variant_print(value.get(), FALSE));
      out.Text = text.get();
    }
    return out;
  }

  // Whether the folder or any folder below holds a value of this store.
  bool HasValues(const std::string& Folder, int Depth = 0) {
    // Recursion stops 65 levels down and counts as holding nothing.
    if (Depth > 64) return false;  // dconf paths are finite, but stay bounded
    for (const std::string& name : List(Folder)) {
      // dconf_client_list marks subfolders with a trailing "/"; any other name is a key.
      if (name.back() == '/') {
        if (HasValues(Folder + name, Depth + 1)) return true;
      } else if (Read(Folder + name)) {
        return true;
      }
    }
    return false;
  }

 private:
  TVariant Read(const std::string& Key) {
    // Null when this store has no value at Key; a value that comes back is owned by the TVariant.
    return TVariant(dconf_client_read_full(FClient.get(), Key.c_str(), FlagsOf(FStore), nullptr));
  }

  std::vector<std::string> List(const std::string& Folder) {
    gint length = 0;
    const std::unique_ptr<gchar*, TStrvFree> names(
        dconf_client_list(FClient.get(), Folder.c_str(), &length));
    std::vector<std::string> out;
    // A null listing yields an empty vector.
    for (gint i = 0; names && i < length; ++i) out.emplace_back(names.get()[i]);
    return out;
  }

  // The listing merges every database: keep what this store holds.
  std::vector<std::string> Names(bool Folders) {
    std::vector<std::string> out;
    for (std::string& name : List(FFolder)) {
      const bool folder = name.back() == '/';
      if (folder != Folders) continue;
      if (folder) {
        // A subfolder is listed only when this store holds a value somewhere below it. Its
        // trailing "/" is dropped so the name fits a "\"-joined path.
        if (!HasValues(FFolder + name)) continue;
        name.pop_back();
      } else if (!Read(FFolder + name)) {
        continue;
      }
      out.push_back(std::move(name));
    }
    return out;
  }

  TClient FClient;
  TRegistryStore FStore;
  std::string FFolder;
};

}  // namespace

std::unique_ptr<TRegistryKey> OpenRegistryKey(TRegistryStore Store, std::string_view Path) {
  const std::string folder = FolderOf(Path);
  // Refuses a folder that dconf rejects as a path, such as one with an empty name between two
  // backslashes, which becomes "//".
  if (!dconf_is_dir(folder.c_str(), nullptr)) return nullptr;
  auto key = std::make_unique<TDconfKey>(TClient(dconf_client_new()), Store, folder);
  // The root always opens. Any other folder exists only through the values below it, so one that
  // this store holds nothing under counts as missing.
  if (folder != "/" && !key->HasValues(folder)) return nullptr;
  return key;
}

}  // namespace quillmar::detail
