/*
 * Times ReadMediaInfo over a folder of 200 generated MP3 files. Disc writes the files into its own
 * temporary directory, which is removed with it. The helper functions build ID3v2 pieces: sizes in
 * synchsafe form, frames, and text payloads. Each benchmark iteration reads every file once.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cataloging/id3tag.h"

using namespace quillon;

namespace {

// Puts 7 bits in each byte with the top bit clear, so values fit in 28 bits; 1024 becomes 00 00 08
// 00.
std::string synchsafe(std::uint32_t v) {
    return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}

// Frame layout: the 4-character ID, a synchsafe content size, two zero flag bytes, then the
// content.
std::string frame(const std::string& id, const std::string& content) {
    return id + synchsafe(std::uint32_t(content.size())) + std::string(2, '\0') + content;
}

// A leading zero byte is the ID3v2 text-encoding byte for ISO-8859-1.
std::string text(const std::string& s) {
    return std::string(1, '\0') + s;
}

// A folder of MP3 files as a ripped disc holds them: most with a small tag, some with a cover picture in
// front of the text frames, some with only an ID3v1 trailer, some with no tag.
class Disc {
public:
    explicit Disc(int files) {
        const std::string audio(256 * 1024, '\x55');
        for (int i = 0; i < files; ++i) {
            std::string frames =
                frame("TIT2", text("Title " + std::to_string(i))) + frame("TPE1", text("Artist"));
            std::string bytes;
            // With i % 4, cases 0 and 1 get a small tag and case 2 puts a 120 KiB picture frame
            // before the text frames. Case 3 gets no ID3v2 header.
            switch (i % 4) {
                case 0:
                case 1:
                    // ID3v2 header: "ID3", major version 4, revision 0, flags 0; the size follows.
                    bytes = "ID3\x04" + std::string(2, '\0');
                    break;
                case 2:
                    frames = frame("APIC", std::string(120 * 1024, '\x11')) + frames;
                    bytes = "ID3\x04" + std::string(2, '\0');
                    break;
                case 3:
                    break;
            }
            if (!bytes.empty())
                bytes += synchsafe(std::uint32_t(frames.size() + 1024)) + frames + std::string(1024, '\0');
            bytes += audio;
            // i % 8 == 3 implies i % 4 == 3, so half of the untagged files (3, 11, 19…) get a
            // 128-byte ID3v1 trailer, and the others (7, 15…) have no tag at all.
            if (i % 8 == 3) bytes += "TAG" + std::string(125, 'x');
            const QString path = m_dir.filePath(QStringLiteral("%1.mp3").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), qint64(bytes.size()));
            m_paths.push_back(path.toStdString());
        }
    }
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    QTemporaryDir m_dir;
    std::vector<std::string> m_paths;
};

void readMediaInfoOfADisc(benchmark::State& state) {
    const Disc disc(200);
    for (auto _ : state) {
        for (const std::string& path : disc.paths()) benchmark::DoNotOptimize(ReadMediaInfo(path));
    }
    // Items are files read: 200 per iteration.
    state.SetItemsProcessed(state.iterations() * std::int64_t(disc.paths().size()));
}
BENCHMARK(readMediaInfoOfADisc)->Unit(benchmark::kMillisecond);

}  // namespace

// A hand-written main instead of BENCHMARK_MAIN, so that a QCoreApplication exists while the
// benchmarks run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
