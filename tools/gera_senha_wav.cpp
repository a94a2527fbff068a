// Writes the call chime: a soft two-note "ding-dong", 16-bit PCM mono WAV
// (the format the sound player decodes). Usage: gera_senha_wav FILE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Writes v's bytes in memory order; the RIFF header fields are little-endian.
void Escreve32(std::ofstream& s, uint32_t v) { s.write(reinterpret_cast<const char*>(&v), 4); }
void Escreve16(std::ofstream& s, uint16_t v) { s.write(reinterpret_cast<const char*>(&v), 2); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gera_senha_wav FILE\n";
        return 2;
    }
    constexpr int taxa = 22050;
    constexpr double pi = 3.14159265358979323846;
    const struct { double frequencia, inicio, duracao; } notas[] = {{659.25, 0.0, 0.9}, {523.25, 0.45, 1.2}};
    // 1.7 s at 22050 Hz is 37485 samples; the second note ends at 0.45 + 1.2 = 1.65 s, inside
    // that.
    const int total = int(taxa * 1.7);
    std::vector<double> mistura(size_t(total), 0.0);
    for (const auto& n : notas)
        for (int i = 0; i < int(n.duracao * taxa); ++i) {
            const double t = double(i) / taxa;
            // The decay is multiplied by a ramp that reaches 1 after 5 ms (t × 200), so each note
            // starts without a click.
            const double envelope = std::exp(-3.5 * t) * std::min(1.0, t * 200);
            // The second term is the note's octave (twice the frequency) at 0.3 strength.
            const double onda = std::sin(2 * pi * n.frequencia * t) + 0.3 * std::sin(4 * pi * n.frequencia * t);
            const int k = int(n.inicio * taxa) + i;
            if (k < total)
                mistura[size_t(k)] += 0.35 * envelope * onda;
        }
    std::ofstream s(argv[1], std::ios::binary);
    // Two bytes per mono 16-bit sample; the RIFF size counts the 36 header bytes that follow it
    // plus the data.
    const uint32_t bytes = uint32_t(total) * 2;
    s.write("RIFF", 4);
    Escreve32(s, 36 + bytes);
    s.write("WAVEfmt ", 8);
    Escreve32(s, 16);
    Escreve16(s, 1); // PCM
    Escreve16(s, 1); // mono
    Escreve32(s, taxa);
    Escreve32(s, taxa * 2);
    Escreve16(s, 2);
    Escreve16(s, 16);
    s.write("data", 4);
    Escreve32(s, bytes);
    for (double v : mistura)
        Escreve16(s, uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    // A file that could not be opened or written gives exit code 1.
    return s.good() ? 0 : 1;
}
