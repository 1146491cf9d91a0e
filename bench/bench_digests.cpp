// MD5, SHA-1, SHA-256, their HMACs and CRC-32 over 1 MiB (HMACs also over 64 bytes), ours beside
// OpenSSL's libcrypto (zlib for CRC-32).
#include "core/cpu_features.h"
#include "digests/crc.h"
#include "digests/keyed_digest.h"
#include "digests/md5.h"
#include "digests/sha1.h"
#include "digests/sha256.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSize = 1 << 20;

const rz::ByteString& Input() {
    static const rz::ByteString data = [] {
        rz::ByteString d(kSize);
        for (std::size_t i = 0; i < d.size(); ++i) {
            d[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        }
        return d;
    }();
    return data;
}

// f over the first `size` bytes of the input.
template <typename F> void Run(benchmark::State& state, F f, std::size_t size = kSize) {
    const rz::Bytes data(Input().data(), size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(data));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

constexpr std::uint8_t kMacKey[20] = {0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b,
                                      0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b};

rz::ByteString OpenSslHmac(const EVP_MD* md, rz::Bytes data) {
    rz::ByteString out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    HMAC(md, kMacKey, sizeof kMacKey, data.data(), data.size(), out.data(), &length);
    out.resize(length);
    return out;
}

// The HMACs: the program's keyed digest beside OpenSSL's HMAC, at two message sizes.
struct Mac {
    std::string name;
    rz::DigestId id;
    const EVP_MD* (*md)();
};
const std::vector<Mac> kMacs = {{"HMAC-MD5", rz::DigestId::Md5, EVP_md5},
                                {"HMAC-SHA-1", rz::DigestId::Sha1, EVP_sha1},
                                {"HMAC-SHA-256", rz::DigestId::Sha256, EVP_sha256}};
constexpr std::size_t kShortMessage = 64;

std::string MacName(const Mac& mac, std::size_t size) {
    return mac.name + (size == kSize ? " 1 MiB" : " 64 B");
}

rz::ByteString OpenSslDigest(const EVP_MD* md, rz::Bytes data) {
    rz::ByteString out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr);
    out.resize(length);
    return out;
}

// Operations and the names of their implementations, in the order of the summary.
struct Op {
    std::string name;
    std::string reference; // "OpenSSL" or "zlib"
};
const std::vector<Op> kOps = {
    {"MD5", "OpenSSL"}, {"SHA-1", "OpenSSL"}, {"SHA-256", "OpenSSL"}, {"CRC-32", "zlib"}};

void PrintRatios(const rz::bench::RunCollector& runs) {
    std::printf("\n%-18s %12s %14s %12s %10s %10s %14s\n", "1 MiB", "ours MB/s", "portable MB/s", "ref MB/s",
                "reference", "ours/ref", "portable/ref");
    for (const Op& op : kOps) {
        const double ours = runs.Rate(op.name + "/Rizazovi");
        const double portable = runs.Rate(op.name + "/Rizazovi portable");
        const double reference = runs.Rate(op.name + "/" + op.reference);
        if (reference <= 0) {
            continue;
        }
        if (portable > 0) {
            std::printf("%-18s %12.1f %14.1f %12.1f %10s %10.3f %14.3f\n", op.name.c_str(), ours / 1e6,
                        portable / 1e6, reference / 1e6, op.reference.c_str(), ours / reference,
                        portable / reference);
        } else {
            std::printf("%-18s %12.1f %14s %12.1f %10s %10.3f %14s\n", op.name.c_str(), ours / 1e6, "-",
                        reference / 1e6, op.reference.c_str(), ours / reference, "-");
        }
    }
    for (const Mac& mac : kMacs) {
        for (const std::size_t size : {kSize, kShortMessage}) {
            const std::string name = MacName(mac, size);
            const double ours = runs.Rate(name + "/Rizazovi");
            const double reference = runs.Rate(name + "/OpenSSL");
            if (reference > 0) {
                std::printf("%-18s %12.1f %14s %12.1f %10s %10.3f %14s\n", name.c_str(), ours / 1e6, "-",
                            reference / 1e6, "OpenSSL", ours / reference, "-");
            }
        }
    }
    std::printf("SHA extensions in use: %s; carry-less multiplication in use: %s\n",
                rz::CpuHas(rz::CpuFeature::Sha) ? "yes" : "no",
                rz::CpuHas(rz::CpuFeature::Clmul) ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv) {
    using rz::ByteString;
    benchmark::RegisterBenchmark("MD5/Rizazovi", [](benchmark::State& s) { Run(s, rz::Md5Of); });
    benchmark::RegisterBenchmark("MD5/OpenSSL", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) { return OpenSslDigest(EVP_md5(), d); });
    });
    benchmark::RegisterBenchmark("SHA-1/Rizazovi", [](benchmark::State& s) { Run(s, rz::Sha1Of); });
    // The portable compression alone, over the same 16384 blocks (no padding block).
    benchmark::RegisterBenchmark("SHA-1/Rizazovi portable", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) {
            auto h = rz::kSha1InitialValues;
            rz::detail::Sha1CompressPortable(h, d.data(), d.size() / 64);
            return h;
        });
    });
    benchmark::RegisterBenchmark("SHA-1/OpenSSL", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) { return OpenSslDigest(EVP_sha1(), d); });
    });
    benchmark::RegisterBenchmark("SHA-256/Rizazovi", [](benchmark::State& s) { Run(s, rz::Sha256Of); });
    benchmark::RegisterBenchmark("SHA-256/Rizazovi portable", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) {
            auto h = rz::kSha256InitialValues;
            rz::detail::Sha256CompressPortable(h, d.data(), d.size() / 64);
            return h;
        });
    });
    benchmark::RegisterBenchmark("SHA-256/OpenSSL", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) { return OpenSslDigest(EVP_sha256(), d); });
    });
    benchmark::RegisterBenchmark("CRC-32/Rizazovi", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) { return rz::Crc32Of(d, d.size(), 0); });
    });
    benchmark::RegisterBenchmark("CRC-32/Rizazovi portable", [](benchmark::State& s) {
        const bool previous = rz::CpuUse(rz::CpuFeature::Clmul, false);
        Run(s, [](rz::Bytes d) { return rz::Crc32Of(d, d.size(), 0); });
        rz::CpuUse(rz::CpuFeature::Clmul, previous);
    });
    benchmark::RegisterBenchmark("CRC-32/zlib", [](benchmark::State& s) {
        Run(s, [](rz::Bytes d) { return crc32(0, d.data(), static_cast<uInt>(d.size())); });
    });

    for (const Mac& mac : kMacs) {
        for (const std::size_t size : {kSize, kShortMessage}) {
            const std::string name = MacName(mac, size);
            benchmark::RegisterBenchmark((name + "/Rizazovi").c_str(), [mac, size](benchmark::State& s) {
                Run(
                    s, [&mac](rz::Bytes d) { return rz::KeyedDigest(rz::Bytes(kMacKey), d, mac.id); }, size);
            });
            benchmark::RegisterBenchmark((name + "/OpenSSL").c_str(), [mac, size](benchmark::State& s) {
                Run(
                    s, [&mac](rz::Bytes d) { return OpenSslHmac(mac.md(), d); }, size);
            });
        }
    }

    return rz::bench::RunAndSummarize(argc, argv, PrintRatios);
}
