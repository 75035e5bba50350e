// The masker over a corpus of planted secrets and decoys in the kinds of
// files the default configurations collect. Every file of
// tests/mask/corpus/<set>/ is copied into a bundle folder, masked, and
// compared with <file>.expected beside it (a file without one must come out
// unchanged). In both, @HOST@ stands for this machine's name; in the
// expected files of the "hosts" set, {X} stands for the pseudonym the
// mapping file gives X.
#include "velt/mask/BundleMasker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/CapturingLogger.h"
#include "support/TempDir.h"
#include "velt/platform/TextEncoding.h"

namespace velt {
namespace test {
namespace {

namespace fs = std::filesystem;
using Mapping = std::map<std::string, std::string>;

std::string Corpus(const std::string& set) { return VELT_SOURCE_DIR "/tests/mask/corpus/" + set; }

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof(name) - 1);
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  return lower;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// "original -> pseudonym" lines after a "#" heading.
Mapping ReadMapping(const std::string& path) {
  Mapping mapping;
  std::string text = ReadFile(path);
  EXPECT_EQ(0u, text.find("# original -> pseudonym\n"));
  for (size_t line = text.find('\n') + 1; line < text.size(); line = text.find('\n', line) + 1) {
    std::string entry = text.substr(line, text.find('\n', line) - line);
    size_t arrow = entry.find(" -> ");
    mapping[entry.substr(0, arrow)] = entry.substr(arrow + 4);
  }
  return mapping;
}

class MaskCorpus : public ::testing::Test {
 protected:
  // Copies and masks every input file of the set; returns their names.
  std::vector<std::string> MaskSet(const std::string& set, BundleMasker& masker) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Corpus(set))) {
      std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".expected") {
        names.push_back(name);
        std::string path = m_bundle.WriteFile(set + "/" + name, WithHost(entry.path().string()));
        EXPECT_EQ(0, masker.MaskFile(Widen(path), Widen(set + "/" + name))) << name;
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectMasked(const std::string& set, const std::string& name, const Mapping& mapping) {
    std::string source = Corpus(set) + "/" + name;
    std::string expected =
        WithHost(fs::exists(source + ".expected") ? source + ".expected" : source);
    for (size_t open = expected.find('{'); !mapping.empty() && open != std::string::npos;
         open = expected.find('{', open + 1)) {
      std::string original = expected.substr(open + 1, expected.find('}', open) - open - 1);
      ASSERT_TRUE(mapping.count(original)) << original << " is not in the mapping";
      expected.replace(open, original.size() + 2, mapping.at(original));
    }
    EXPECT_EQ(expected, ReadFile(m_bundle.Path(set + "/" + name))) << set << "/" << name;
  }

  static std::string WithHost(const std::string& path) {
    return ReplaceAll(ReadFile(path), "@HOST@", HostName());
  }

  ScopedLogCapture m_log;
  TempDir m_bundle;
  TempDir m_outside;  // beside the bundle, where the mapping goes
};

// Every set is masked by a masker of its own; corpus/<set>.note holds lines
// its summary note must have (the totals by kind, files not scanned). The
// "generated" set is written by make_corpus.py.
TEST_F(MaskCorpus, EverySetComesOutAsExpectedAndItsNoteCountsByKind) {
  for (const std::string set : {"secrets", "generated"}) {
    BundleMasker masker{MaskOptions()};
    EXPECT_TRUE(masker.SummaryNote().empty());
    for (const std::string& name : MaskSet(set, masker)) {
      ExpectMasked(set, name, Mapping());
    }
    std::vector<std::wstring> note = masker.SummaryNote();
    std::string expected = ReadFile(Corpus(set) + ".note");
    for (size_t line = 0; line < expected.size(); line = expected.find('\n', line) + 1) {
      std::wstring wanted = Widen(expected.substr(line, expected.find('\n', line) - line));
      EXPECT_NE(note.end(), std::find(note.begin(), note.end(), wanted)) << Narrow(wanted);
    }
    for (const std::wstring& line : note) {
      EXPECT_EQ(std::wstring::npos, line.find(L"decoys.txt")) << Narrow(line);
    }
  }
}

TEST_F(MaskCorpus, HostsGetConsistentPseudonymsThatKeepNetworksAndMappingIsPrivate) {
  if (HostName().size() < 2 || HostName().compare(0, 9, "localhost") == 0) {
    GTEST_SKIP() << "this machine's name (" << HostName() << ") is not one the masker replaces";
  }
  MaskOptions options;
  options.hosts = true;
  options.domains = {L"*.Corp.Example."};
  BundleMasker masker(options);
  std::vector<std::string> names = MaskSet("hosts", masker);
  std::string path = m_outside.Path("mapping.txt");
  ASSERT_EQ(0, masker.WriteMapping(Widen(path)));
  struct stat info;
  ASSERT_EQ(0, lstat(path.c_str(), &info));
  EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0600), info.st_mode);
  Mapping mapping = ReadMapping(path);
  for (const std::string& name : names) {
    ExpectMasked("hosts", name, mapping);
  }
  for (const auto& pair : mapping) {
    EXPECT_NE(pair.first, pair.second);
  }
  // Networks keep their shape: a /24 stays one /24 with its host numbers,
  // zero groups stay, a /64 stays one /64, ranges and manufacturers stay.
  auto head = [&mapping](const std::string& original, size_t length) {
    return mapping[original].substr(0, length);
  };
  std::string lan = mapping["192.168.1.23"];
  EXPECT_EQ("192.168.", lan.substr(0, 8));
  EXPECT_EQ(".23", lan.substr(lan.size() - 3));
  EXPECT_EQ(lan.substr(0, lan.size() - 2), head("192.168.1.1", mapping["192.168.1.1"].size() - 1));
  EXPECT_EQ(lan.substr(0, lan.size() - 2) + "0", mapping["192.168.1.0"]);
  EXPECT_EQ(".0.0", mapping["10.20.0.0"].substr(mapping["10.20.0.0"].size() - 4));
  EXPECT_EQ(mapping["10.20.0.0"].substr(0, mapping["10.20.0.0"].size() - 3),
            head("10.20.1.1", mapping["10.20.0.0"].size() - 3));
  uint8_t a[16], b[16];
  ASSERT_EQ(1, inet_pton(AF_INET6, mapping["2a01:4f8:1:2::23"].c_str(), a));
  ASSERT_EQ(1, inet_pton(AF_INET6, mapping["2a01:4f8:1:2::99"].c_str(), b));
  EXPECT_TRUE(std::equal(a, a + 8, b));
  EXPECT_EQ(0x20, a[0] & 0xE0);
  EXPECT_EQ("fe80::", head("fe80::3e52:82ff:fe1a:2b3c", 6));
  EXPECT_EQ("3c:52:82:", head("3c:52:82:1a:2b:3c", 9));
  EXPECT_EQ(head("3c:52:82:1a:2b:3c", 9), head("3c:52:82:9f:8e:7d", 9));
  EXPECT_EQ(mapping[HostName()] + ".",
            head(HostName() + ".corp.example", mapping[HostName()].size() + 1));

  // Never over an existing file or through a planted link.
  std::string target = m_outside.WriteFile("target.txt", "keep");
  ASSERT_EQ(0, symlink(target.c_str(), m_outside.Path("link.txt").c_str()));
  EXPECT_NE(0, masker.WriteMapping(Widen(path)));
  EXPECT_NE(0, masker.WriteMapping(Widen(m_outside.Path("link.txt"))));
  EXPECT_EQ("keep", ReadFile(target));
}

TEST_F(MaskCorpus, FilesAreReadWithoutLinksAndReplacedOnlyWhenChangedKeepingModeAndTimes) {
  BundleMasker masker{MaskOptions()};
  std::string outside = m_outside.WriteFile("secret.conf", "password=Outside-1\n");
  ASSERT_EQ(0, symlink(outside.c_str(), m_bundle.Path("link.conf").c_str()));
  ASSERT_EQ(0, mkfifo(m_bundle.Path("fifo.conf").c_str(), 0600));
  for (const char* refused : {"link.conf", "fifo.conf", "missing.conf"}) {
    EXPECT_NE(0, masker.MaskFile(Widen(m_bundle.Path(refused)), Widen(refused))) << refused;
    EXPECT_TRUE(m_log.Contains(m_bundle.Path(refused))) << refused;
  }
  EXPECT_EQ("password=Outside-1\n", ReadFile(outside));

  std::string masked = m_bundle.WriteFile("masked.conf", "user=bob\npassword=Kept-1\n");
  std::string plain = m_bundle.WriteFile("plain.txt", "nothing to mask\n");
  ASSERT_EQ(0, chmod(masked.c_str(), 0640));
  struct timespec times[2] = {{1600000000, 0}, {1600000000, 123456789}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, masked.c_str(), times, 0));
  struct stat before, after;
  ASSERT_EQ(0, stat(plain.c_str(), &before));
  EXPECT_EQ(0, masker.MaskFile(Widen(masked), L"masked.conf"));
  EXPECT_EQ(0, masker.MaskFile(Widen(plain), L"plain.txt"));
  EXPECT_EQ("user=bob\npassword=[MASKED]\n", ReadFile(masked));
  ASSERT_EQ(0, stat(masked.c_str(), &after));
  EXPECT_EQ(0640u, after.st_mode & 07777);
  EXPECT_EQ(123456789, after.st_mtim.tv_nsec);
  ASSERT_EQ(0, stat(plain.c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);  // only read, never rewritten
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(m_bundle.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{"fifo.conf", "link.conf", "masked.conf", "plain.txt"}), left);
  std::vector<std::wstring> note = masker.SummaryNote();
  EXPECT_NE(note.end(),
            std::find(note.begin(), note.end(), L"Not scanned (could not be read): link.conf"));
}

// Megabytes of text, streamed: secrets on both sides of every read block
// (some of them over three lines), and a 3 MiB line without a line end (masked in overlapping pieces) with a
// key every 992 bytes, so that some lie across the places it is cut.
TEST(MaskStreaming, SecretsAcrossBlocksAndPiecesOfLongLinesAreAllMasked) {
  ScopedLogCapture log;
  TempDir dir;
  std::string input;
  std::string expected;
  while (input.size() < 300 * 1024) {  // the copy is begun after unchanged blocks
    input += "2024-12-05 10:00:00 INFO nothing to see here\n";
  }
  expected = input;
  for (int i = 0; i < 20000; ++i) {
    input += "user=u" + std::to_string(i) + " password=Pw-" + std::to_string(i) + "\n";
    expected += "user=u" + std::to_string(i) + " password=[MASKED]\n";
    // A command continued on the next line, which windows must not cut apart.
    input += "curl -s \\\n  --user u:Cont-" + std::to_string(i) + " https://x\n";
    expected += "curl -s \\\n  --user u:[MASKED] https://x\n";
  }
  const std::string filler(970, 'a');
  while (input.size() < 4 * 1024 * 1024) {
    input += filler + " AKIAIOSFODNN7EXAMPLE ";
    expected += filler + " [MASKED] ";
  }
  std::string path = dir.WriteFile("huge.log", input);
  BundleMasker masker{MaskOptions()};
  EXPECT_EQ(0, masker.MaskFile(Widen(path), L"huge.log"));
  std::string masked = ReadFile(path);
  ASSERT_EQ(expected.size(), masked.size());
  EXPECT_TRUE(expected == masked)
      << "first difference at byte "
      << std::mismatch(expected.begin(), expected.end(), masked.begin()).first - expected.begin();
}

}  // namespace
}  // namespace test
}  // namespace velt
