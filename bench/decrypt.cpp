// Container decryption speed for a 1 MB resource, in memory and from a file (MB/s). Key derivation
// (two PBKDF2 runs of 10,000 rounds) is part of every decryption, as it is for the app.

#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Both benchmarks decrypt one container that is encrypted on first use and then shared for the
// rest of the run. The second also writes it to a temporary file and reads it back in every
// iteration. Throughput counts plaintext bytes in both, so the two figures compare directly.
constexpr std::size_t kSize = 1 << 20;
const std::string kPassword = "Vorlent8";

const Data& container() {
    static const Data bytes = [] {
        // Each byte is bits 24 to 31 of its index times the constant: index 0 gives 0, 1 gives 158
        // and 2 gives 60, so every run encrypts the same plaintext.
        Data plain(kSize);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = std::uint8_t(i * 2654435761u >> 24);
        return PasswordCryptor::encrypt(plain, kPassword);
    }();
    return bytes;
}

void BM_DecryptContainer(benchmark::State& state) {
    // Fetched before the loop, so a first-use encryption is not timed.
    const Data& bytes = container();
    for (auto _ : state) {
        auto plain = PasswordCryptor::decrypt(bytes, kPassword);
        benchmark::DoNotOptimize(plain);
        if (!plain) state.SkipWithError("decryption failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}
BENCHMARK(BM_DecryptContainer)->Unit(benchmark::kMillisecond);

void BM_DecryptContainerFile(benchmark::State& state) {
    std::string path = (std::filesystem::temp_directory_path() / "bench-decrypt-container.bin").string();
    if (!FileSystem::writeFileAtomically(path, container())) {
        state.SkipWithError("cannot write the container file");
        return;
    }
    for (auto _ : state) {
        auto bytes = PasswordCryptor::readContainerFile(path);
        // A failed read becomes an empty result, so one check below covers both failures.
        auto plain = bytes ? PasswordCryptor::decrypt(*bytes, kPassword) : std::nullopt;
        benchmark::DoNotOptimize(plain);
        if (!plain) state.SkipWithError("decryption failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
    std::filesystem::remove(path);
}
BENCHMARK(BM_DecryptContainerFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
