// lnk-target FILE.lnk: prints what a shortcut starts, as Windows' shell reads
// it: the program's path on one line, its arguments on the next.

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

// What the shortcut at path starts; false when it cannot be read.
bool ReadShortcut(const wchar_t* path, std::wstring& program, std::wstring& arguments) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* file = nullptr;
  bool read = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t target[MAX_PATH] = {};
    wchar_t args[INFOTIPSIZE] = {};
    read = SUCCEEDED(file->Load(path, STGM_READ)) && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
           SUCCEEDED(link->GetArguments(args, INFOTIPSIZE));
    program = target;
    arguments = args;
    file->Release();
  }
  link->Release();
  return read;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: lnk-target FILE.lnk\n");
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  std::wstring program, arguments;
  const bool read = ReadShortcut(argv[1], program, arguments);
  CoUninitialize();
  if (!read) {
    std::fprintf(stderr, "lnk-target: cannot read the shortcut %s\n", Utf8(argv[1]).c_str());
    return 1;
  }
  std::printf("%s\n%s\n", Utf8(program.c_str()).c_str(), Utf8(arguments.c_str()).c_str());
  return 0;
}
