// A stand-in for the DNC sender: writes its arguments, its working folder and its open
// descriptors to the file named by NCLINK_STAND_IN_OUT, then sleeps two seconds.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

int main(int argc, char** argv) {
  std::set<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds.insert(std::atoi(e->d_name));
    closedir(dir);
  }
  const char* out = std::getenv("NCLINK_STAND_IN_OUT");
  if (!out) return 2;
  std::string temp = std::string(out) + ".tmp";
  {
    std::ofstream f(temp);
    f << "argc " << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i) f << "arg " << argv[i] << "\n";
    f << "cwd " << std::filesystem::current_path().string() << "\n";
    f << "fds";
    for (int fd : fds) f << " " << fd;
    f << "\n";
  }
  std::filesystem::rename(temp, out);
  sleep(2);
  return 0;
}
