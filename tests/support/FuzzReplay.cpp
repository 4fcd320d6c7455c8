// Replay driver for fuzz targets in the normal (g++) build: feeds the target
// every seed file of the folder given as the first argument, then a fixed
// number of deterministic mutations of them (bytes flipped, cut, repeated,
// spliced), so that every test run exercises the target without libFuzzer.
// Given a dictionary as libFuzzer takes it (-dict=FILE: the tags, attribute
// names and values of the parts an XML target reads), a mutation also
// inserts its tokens.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize);

namespace {

using TBytes = std::vector<uint8_t>;

void Run(const TBytes& AInput) {
  // A copy of exactly the input's size, so that a read past the end shows
  // up under AddressSanitizer.
  std::vector<uint8_t> exact(AInput);
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

// The tokens of a dictionary in libFuzzer's format: a quoted string a line,
// optionally behind a name and '=', with the escapes \\, \" and \xNN;
// other lines are skipped. Bounded: a line of more than 1024 bytes is
// skipped, and at most 100000 tokens are kept.
std::vector<TBytes> ReadDictionary(const std::filesystem::path& APath) {
  std::vector<TBytes> tokens;
  std::ifstream in(APath);
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::string line; std::getline(in, line) && tokens.size() < 100000;) {
    const size_t open = line.find('"');
    if (line.size() > 1024 || line.empty() || line[0] == '#' || open == std::string::npos) continue;
    TBytes token;
    bool closed = false;
    for (size_t i = open + 1; i < line.size() && !closed; ++i) {
      if (line[i] == '"') {
        closed = true;
      } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'x' && i + 3 < line.size() &&
                 hex(line[i + 2]) && hex(line[i + 3])) {
        token.push_back(static_cast<uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
        i += 3;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        token.push_back(static_cast<uint8_t>(line[++i]));
      } else {
        token.push_back(static_cast<uint8_t>(line[i]));
      }
    }
    if (closed && !token.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

TBytes Mutate(const TBytes& ASeed, const TBytes& AOther, const std::vector<TBytes>& ADictionary,
              std::mt19937& ARng) {
  TBytes out = ASeed;
  const int steps = 1 + static_cast<int>(ARng() % 4);
  for (int s = 0; s < steps; ++s) {
    switch (ARng() % (ADictionary.empty() ? 6 : 7)) {
      case 0:  // flip bytes
        for (int i = 0; i < 4 && !out.empty(); ++i) out[ARng() % out.size()] ^= static_cast<uint8_t>(1u << (ARng() % 8));
        break;
      case 1:  // random byte values
        for (int i = 0; i < 4 && !out.empty(); ++i) out[ARng() % out.size()] = static_cast<uint8_t>(ARng());
        break;
      case 2:  // cut
        if (!out.empty()) out.resize(ARng() % out.size());
        break;
      case 3:  // repeat a slice
        if (!out.empty() && out.size() < (1u << 20)) {
          const size_t from = ARng() % out.size(), len = 1 + ARng() % std::min<size_t>(64, out.size() - from);
          out.insert(out.begin() + static_cast<long>(ARng() % out.size()), out.begin() + static_cast<long>(from),
                     out.begin() + static_cast<long>(from + len));
        }
        break;
      case 4:  // splice with another seed
        if (!AOther.empty() && !out.empty()) {
          out.resize(ARng() % out.size());
          out.insert(out.end(), AOther.begin() + static_cast<long>(ARng() % AOther.size()), AOther.end());
        }
        break;
      case 6: {  // a token of the dictionary inserted
        const TBytes& token = ADictionary[ARng() % ADictionary.size()];
        out.insert(out.begin() + static_cast<long>(ARng() % (out.size() + 1)), token.begin(), token.end());
        break;
      }
      default:  // extreme values in a 32-bit field
        if (out.size() >= 4) {
          const uint32_t v[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu};
          const uint32_t x = v[ARng() % 5];
          const size_t at = ARng() % (out.size() - 3);
          for (int b = 0; b < 4; ++b) out[at + static_cast<size_t>(b)] = static_cast<uint8_t>(x >> (8 * b));
        }
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Seeds: the files of a folder, or single files; -dict=FILE names the
  // dictionary.
  std::vector<TBytes> seeds, dictionary;
  const auto addSeed = [&](const std::filesystem::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("-dict=", 0) == 0) {
      dictionary = ReadDictionary(std::string(argv[i]).substr(6));
      if (dictionary.empty()) {
        std::fprintf(stderr, "the dictionary %s holds no token\n", argv[i] + 6);
        return 1;
      }
    } else if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
        if (entry.is_regular_file()) addSeed(entry.path());
    } else if (std::filesystem::is_regular_file(argv[i])) {
      addSeed(argv[i]);
    }
  }
  seeds.push_back({});
  std::mt19937 rng(20261212);
  for (int i = 0; i < 256; ++i) {  // pure noise
    TBytes noise(rng() % 512);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    seeds.push_back(noise);
  }
  for (const auto& seed : seeds) Run(seed);
  const int rounds = 4000;
  for (int i = 0; i < rounds; ++i) {
    const TBytes& a = seeds[rng() % seeds.size()];
    const TBytes& b = seeds[rng() % seeds.size()];
    Run(Mutate(a, b, dictionary, rng));
  }
  std::printf("replayed %zu seeds and %d mutations (a dictionary of %zu tokens)\n", seeds.size(), rounds,
              dictionary.size());
  return 0;
}
