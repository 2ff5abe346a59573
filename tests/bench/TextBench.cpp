// Cost of the list preview for a small and a huge list, and throughput of the text helpers.

#include "base/Cp932Text.h"
#include "engine/ListFile.h"
#include "offline/CorporateName.h"
#include "offline/NameKey.h"
#include "tests/support/TemporaryFolder.h"
#include "web/Unicommon.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set by main before any benchmark runs and read by the two preview benchmarks; both point into a
// temporary folder that main keeps until it returns.
fs::path g_smallList;
fs::path g_hugeList;

// One list line in cp932: "株式会社テスト商事","東京都千代田区霞が関３－１－１",1234567890123
std::string ListLine() {
    // The result is cp932 bytes ending in CR LF, so every size that WriteList compares counts
    // cp932 bytes.
    return quorrel::cp932::FromUtf8(
        "\"株式会社テスト商事\",\"東京都千代田区霞が関３－１－１\",1234567890123\r\n");
}

// Writes only whole lines and never more than bytes, so the file always ends on a line break. For
// 1024 bytes the 1 MiB block never fits and only the last loop writes; for 1 GiB about a thousand
// blocks go out and single lines fill the rest.
void WriteList(const fs::path& file, std::size_t bytes) {
    const std::string line = ListLine();
    std::string block;
    // The block holds as many lines as fit in 1 MiB and is built once, so the huge file takes
    // about a thousand stream writes instead of one per line.
    while (block.size() + line.size() <= 1024 * 1024) {
        block += line;
    }
    std::ofstream out(file, std::ios::binary);
    std::size_t written = 0;
    while (written + block.size() <= bytes) {
        out << block;
        written += block.size();
    }
    while (written + line.size() <= bytes) {
        out << line;
        written += line.size();
    }
}

// Same call and argument as the huge case, so the two times differ only in the size of the file
// being previewed.
void BM_PreviewSmallList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorrel::ReadListFile(g_smallList, 10));
    }
}
BENCHMARK(BM_PreviewSmallList)->Unit(benchmark::kMicrosecond);

void BM_PreviewHugeList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorrel::ReadListFile(g_hugeList, 10));
    }
}
BENCHMARK(BM_PreviewHugeList)->Unit(benchmark::kMicrosecond);

void BM_SplitListFields(benchmark::State& state) {
    // The trimmed line gets a quoted field with doubled quotes, an empty field and an unquoted
    // field with a space, so the splitter meets each kind of cell.
    const std::string line = quorrel::cp932::Trim(ListLine()) + ",\"a \"\"quoted\"\" note\",,plain text";
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorrel::SplitListFields(line));
    }
    // Throughput counts every byte of the line once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SplitListFields);

void BM_StripTags(benchmark::State& state) {
    const std::string line = quorrel::cp932::FromUtf8(
        "<td class=\"name\"><a href=\"/henkorireki-johoto.html?selHouzinNo=1234567890123\">株式会社テスト商事"
        "</a><br><span class=\"furigana\">テストショウジ</span></td><td>東京都千代田区霞が関３－１－１</td>");
    for (auto _ : state) {
        benchmark::DoNotOptimize(quorrel::StripTags(line));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_StripTags);

// Names as the register writes them: the form before or after, full-width letters, kana, long names.
const std::vector<std::string> kRegisterNames{
    "株式会社山田商事",
    "髙橋建設株式会社",
    "ＢＭ　ＳＱＵＡＲＥ株式会社",
    "有限会社エコ・ビジョン",
    "一般社団法人日本建設業協会",
    "医療法人社団山田会",
    "合同会社ＡＢＣホールディングス",
    "株式会社キューブビジョン",
    "東京都家具事業協同組合",
    "社会福祉法人ひまわり福祉会",
    "株式会社山﨑工務店",
    "特定非営利活動法人まちづくりネットワーク東京",
};

// The import's path: a register's name to the form and the hash of its core.
void BM_ParseRegisterName(benchmark::State& state) {
    // The index wraps through the names, so successive iterations parse different inputs, and the
    // modulo keeps it in range however many iterations run.
    std::size_t i = 0;
    for (auto _ : state) {
        const quorrel::CorporateName name =
            quorrel::ParseCorporateName(kRegisterNames[i++ % kRegisterNames.size()]);
        // Both the hash and the form go to DoNotOptimize, so neither the parse nor the hash can be
        // dropped as unused.
        benchmark::DoNotOptimize(quorrel::NameKeyHash(name.core));
        benchmark::DoNotOptimize(name.form);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseRegisterName);

// The plain key the import computes today, for comparison.
void BM_NameKey(benchmark::State& state) {
    // Walks the same names in the same order as BM_ParseRegisterName, so the two per-item rates
    // compare directly.
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quorrel::NameKeyHash(quorrel::NameKey(kRegisterNames[i++ % kRegisterNames.size()])));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NameKey);

// A register's furigana to the hash of its kana core.
void BM_ParseFurigana(benchmark::State& state) {
    const std::vector<std::string> readings{
        "ヤマダショウジ", "タカハシケンセツ", "キューブビジョン", "エコビジョン"};
    std::size_t i = 0;
    for (auto _ : state) {
        const quorrel::CorporateName name = quorrel::ParseKanaName(readings[i++ % readings.size()]);
        benchmark::DoNotOptimize(quorrel::NameKeyHash(name.core));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseFurigana);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The folder is made after Initialize has taken its flags and lives until main returns, past
    // every benchmark.
    const quorrel::test::TemporaryFolder folder;
    g_smallList = folder / "small.csv";
    g_hugeList = folder / "huge.csv";
    WriteList(g_smallList, 1024);
    // The 1 GiB list is written on every start, before any benchmark runs and whether or not a
    // filter selects the preview benchmarks, so the disk needs room for it.
    WriteList(g_hugeList, std::size_t{1024} * 1024 * 1024);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
