#pragma once

// What the benchmark programs share: deterministic random numbers and the real genomes.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/alphabet.h"

extern char** environ;

namespace strandly::bench {

// splitmix64: the same numbers on every platform and library, unlike the std distributions.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t m_state;
};

// An environment variable, or the fallback when it is unset or empty.
inline std::string SettingOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The whole file, through gzip when it is compressed; empty when it cannot be read. gzip is
// started directly, without a shell, so any file name is taken as it is.
inline std::string ReadMaybeGzip(const std::string& path) {
  std::string data;
  if (access(path.c_str(), R_OK) != 0)
    return data;
  char block[1 << 16];
  std::size_t got = 0;
  if (!path.ends_with(".gz")) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
      return data;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0)
      data.append(block, got);
    std::fclose(in);
    return data;
  }
  int fds[2];
  if (pipe(fds) != 0)
    return data;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string arg0 = "gzip", arg1 = "-dc", arg2 = path;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "gzip", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return data;
  }
  ssize_t n = 0;
  while ((n = read(fds[0], block, sizeof block)) > 0)
    data.append(block, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return data;
}

// The bases of a FASTA file without its header line, upper case.
inline std::string LoadGenome(const std::string& path) {
  const std::string fasta = ReadMaybeGzip(path);
  std::string_view body = fasta;
  if (body.starts_with(">"))
    body.remove_prefix(std::min(body.size(), body.find('\n')));
  std::string bases = core::ExtractBases(body);
  core::ToUpperAscii(bases);
  return bases;
}

}  // namespace strandly::bench
