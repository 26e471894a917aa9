#include "base/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "base/failure.h"

namespace quorvel {
namespace {

std::string moduleFile(const char* name) { return std::string("libquorvel-") + name + ".so"; }

// The folder of the running program, with its slash; empty when unknown.
std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

// Where module `name` is: beside the program, else in the build's folder.
std::string modulePath(const char* name) {
  std::string beside = programFolder() + moduleFile(name);
  if (::access(beside.c_str(), F_OK) == 0) return beside;
  return std::string(QUORVEL_MODULE_DIR "/") + moduleFile(name);
}

}  // namespace

const void* moduleTable(const char* name, const char* what) {
  const std::string path = modulePath(name);
  // RTLD_NOW: a library the module needs that is missing fails here, with
  // its name, rather than at a later call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    throw Failure(std::string("cannot load ") + what + " (" + path +
                  "): " + (reason ? reason : "unknown error"));
  }
  const std::string symbol = std::string("quorvel_") + name + "_module";
  const void* table = ::dlsym(handle, symbol.c_str());
  if (table == nullptr) {
    throw Failure(std::string("cannot load ") + what + " (" + path + "): it has no " + symbol);
  }
  return table;
}

}  // namespace quorvel
