// Start-up and shut-down of the process-wide objects.
//
// The manager and the global logger are made on first use, in the designed
// order, whatever the order of static initialisers. They are never deleted:
// at exit an explicit shut-down releases what they hold (the global logger
// first, then the manager, whose default connection withdraws its
// registrations), and leaves two inert objects behind for any static
// destructor that still logs.
#include "QuillmarAssertHandler.h"
#include "QuillmarProfilingUnit.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/rtl/Assert.h>

#include <cstdlib>

namespace quillmar::detail {

struct TLibrary {
  TQuillmarManager* Manager = nullptr;
  TQuillmarLogger* Logger = nullptr;

  static TLibrary& Instance() {
    static TLibrary* library = new TLibrary;
    return *library;
  }

  TLibrary() {
    // Profiling first, so that its shut-down (registered with atexit
    // first) runs after ours.
    StartProfiling();
    Manager = new TQuillmarManager;
    gManager.store(Manager, moRelease);
    Logger = new TQuillmarLogger(nullptr);
    gLogger.store(Logger, moRelease);
    // The assertion handler that logs per LogAsserts, right after the
    // global logger exists; it stays installed after the shut-down.
    SetAssertHandler(&QuillmarAssertHandler);
    std::atexit(&TLibrary::ShutDown);
  }

  static void ShutDown() {
    TLibrary& library = Instance();
    library.Logger->ShutDownGlobal();
    library.Manager->ShutDown();
  }
};

TQuillmarManager& StartManager() { return *TLibrary::Instance().Manager; }

TQuillmarLogger& StartGlobalLogger() { return *TLibrary::Instance().Logger; }

}  // namespace quillmar::detail
