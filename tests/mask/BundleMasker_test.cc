// The masker over a corpus of planted secrets and decoys in the kinds of
// files the default configurations collect. Every file of
// tests/mask/corpus/<set>/ is copied into a bundle folder, masked, and
// compared with <file>.expected beside it (a file without one must come out
// unchanged). In both, @HOST@ stands for this machine's name; in the
// expected files of the "hosts" set, {X} stands for the pseudonym the
// mapping file gives X.
#include "velt/mask/BundleMasker.h"

#include "mask/MaskCorpus.h"
#include "platform/AddressText.h"

namespace velt {
namespace test {
namespace {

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

TEST_F(MaskCorpus, HostsGetConsistentPseudonymsThatKeepNetworks) {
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
  ASSERT_TRUE(platform::ParseIpv6(mapping["2a01:4f8:1:2::23"], a));
  ASSERT_TRUE(platform::ParseIpv6(mapping["2a01:4f8:1:2::99"], b));
  EXPECT_TRUE(std::equal(a, a + 8, b));
  EXPECT_EQ(0x20, a[0] & 0xE0);
  EXPECT_EQ("fe80::", head("fe80::3e52:82ff:fe1a:2b3c", 6));
  EXPECT_EQ("3c:52:82:", head("3c:52:82:1a:2b:3c", 9));
  EXPECT_EQ(head("3c:52:82:1a:2b:3c", 9), head("3c:52:82:9f:8e:7d", 9));
  EXPECT_EQ(mapping[HostName()] + ".",
            head(HostName() + ".corp.example", mapping[HostName()].size() + 1));

  // Never over an existing file (through a planted link: posix/).
  EXPECT_NE(0, masker.WriteMapping(Widen(path)));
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
