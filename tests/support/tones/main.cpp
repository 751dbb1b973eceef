// Reads a recording of raw 16-bit little-endian stereo sound and tells, for
// each side, how loud each of the given tones is in a stretch of it, and the
// longest stretch of silence: what the sound checks hear.
// Usage: merlo-tones FILE RATE FROM-SECONDS TO-SECONDS FREQUENCY...
// Prints "left F=LEVEL ...", "right F=LEVEL ..." (levels as a fraction of
// full scale) and "silence MS" (the longest run with both sides quiet).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// The amplitude of one frequency in samples, Hann-windowed.
double level(const std::vector<double>& samples, double rate, double frequency)
{
    const std::size_t n = samples.size();
    if (n < 2)
        return 0;
    const double pi = std::acos(-1.0);
    const double w = 2 * pi * frequency / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n - 1));
        windowSum += hann;
        const double s = samples[i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / windowSum;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: merlo-tones FILE RATE FROM TO FREQUENCY...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "merlo-tones: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double rate = std::atof(argv[2]);
    const std::size_t frames = bytes.size() / 4;
    auto frameAt = [&](double seconds) {
        const double f = std::max(0.0, seconds * rate);
        return std::min(frames, static_cast<std::size_t>(f));
    };
    const std::size_t from = frameAt(std::atof(argv[3]));
    const std::size_t to = frameAt(std::atof(argv[4]));
    std::vector<double> sides[2];
    std::size_t quiet = 0, longestQuiet = 0;
    for (std::size_t i = from; i < to; ++i) {
        bool silent = true;
        for (int side = 0; side < 2; ++side) {
            const auto lo = static_cast<unsigned char>(bytes[i * 4 + side * 2]);
            const auto hi = static_cast<unsigned char>(bytes[i * 4 + side * 2 + 1]);
            const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
            sides[side].push_back(value / 32768.0);
            if (std::abs(value) > 100)
                silent = false;
        }
        quiet = silent ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    const char* names[2] = {"left", "right"};
    for (int side = 0; side < 2; ++side) {
        std::printf("%s", names[side]);
        for (int a = 5; a < argc; ++a)
            std::printf(" %s=%.4f", argv[a], level(sides[side], rate, std::atof(argv[a])));
        std::printf("\n");
    }
    std::printf("silence %.0f\n", double(longestQuiet) * 1000.0 / rate);
    std::printf("seconds %.3f\n", double(to - from) / rate);
    return 0;
}
