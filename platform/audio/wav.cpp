/*
 * Converts between WAV bytes and WavData. ParseWav walks the chunks, takes the layout from the fmt
 * chunk and turns the data chunk into 16-bit samples, throwing at the first problem. EncodeWav
 * writes a fixed 44-byte header followed by 16-bit samples, whatever sample size the sound was
 * read from. The file functions only add disk access around these two.
 */
#include "platform/audio/wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {

namespace {

// Assembles the little-endian value byte by byte, so neither host byte order nor alignment
// matters.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& o, const char* tag) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(tag[i]));
}
void Put16(std::vector<std::uint8_t>& o, std::uint16_t v) {
    o.push_back(static_cast<std::uint8_t>(v));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

WavData ParseWav(const std::vector<std::uint8_t>& b, const std::string& source) {
    auto fail = [&](const std::string& what) { return std::runtime_error(source + ": " + what); };
    // Twelve bytes cover the RIFF tag, a 32-bit size and the WAVE tag. The size itself is not
    // checked; the real byte count bounds the walk.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF/WAVE file");
    WavData w;
    bool haveFmt = false, haveData = false;
    int bits = 0;
    std::size_t pos = 12;
    // A chunk header takes 8 bytes; a shorter remainder at the end is ignored.
    while (pos + 8 <= b.size()) {
        const std::uint8_t* h = b.data() + pos;
        std::uint32_t size = U32(h + 4);
        std::size_t body = pos + 8;
        // Compares with the bytes left instead of adding size to body, so a huge size cannot
        // overflow the sum.
        if (size > b.size() - body)
            throw fail("chunk \"" + std::string(h, h + 4) + "\" is truncated");
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) throw fail("fmt chunk is too short");
            const std::uint8_t* f = b.data() + body;
            int format = U16(f);
            w.channels = U16(f + 2);
            w.frequency = static_cast<int>(U32(f + 4));
            bits = U16(f + 14);
            if (format != 1)
                throw fail("unsupported sample format " + std::to_string(format) + " (only PCM)");
            if (w.channels < 1 || w.channels > 2)
                throw fail("unsupported channel count " + std::to_string(w.channels) + " (1 or 2)");
            if (bits != 8 && bits != 16)
                throw fail("unsupported sample size " + std::to_string(bits) + " bits (8 or 16)");
            if (w.frequency < 1000 || w.frequency > 192000)
                throw fail("implausible sample rate " + std::to_string(w.frequency));
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            // The bytes cannot be interpreted before the sample size and channel count are known.
            if (!haveFmt) throw fail("data chunk before the fmt chunk");
            const std::uint8_t* d = b.data() + body;
            if (bits == 16) {
                // An odd last byte is dropped: 5 bytes give 2 samples.
                w.samples.resize(size / 2);
                for (std::size_t i = 0; i < w.samples.size(); ++i)
                    w.samples[i] = static_cast<std::int16_t>(U16(d + 2 * i));
            } else {
                w.samples.resize(size);
                // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and
                // 255 becomes 32512.
                for (std::size_t i = 0; i < size; ++i)
                    w.samples[i] = static_cast<std::int16_t>((static_cast<int>(d[i]) - 128) * 256);
            }
            // Cuts an incomplete last frame, so 5 stereo samples become 4 and both channels keep
            // equal length.
            w.samples.resize(w.samples.size() -
                             w.samples.size() % static_cast<std::size_t>(w.channels));
            haveData = true;
        }
        // Chunks start at even offsets, so a 5-byte body is followed by one pad byte and the walk
        // moves on 6. Chunks with other tags are skipped here too.
        pos = body + size + (size & 1u);
    }
    if (!haveFmt) throw fail("no fmt chunk");
    if (!haveData) throw fail("no data chunk");
    return w;
}

WavData ReadWavFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return ParseWav(bytes, file.string());
}

std::vector<std::uint8_t> EncodeWav(const WavData& w) {
    std::vector<std::uint8_t> o;
    o.reserve(44 + w.samples.size() * 2);
    std::uint32_t dataBytes = static_cast<std::uint32_t>(w.samples.size() * 2);
    PutTag(o, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36.
    Put32(o, 36 + dataBytes);
    PutTag(o, "WAVE");
    PutTag(o, "fmt ");
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, static_cast<std::uint16_t>(w.channels));
    Put32(o, static_cast<std::uint32_t>(w.frequency));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400. The next field is the bytes
    // of one frame, here 4.
    Put32(o, static_cast<std::uint32_t>(w.frequency * w.channels * 2));
    Put16(o, static_cast<std::uint16_t>(w.channels * 2));
    Put16(o, 16);
    PutTag(o, "data");
    Put32(o, dataBytes);
    for (std::int16_t s : w.samples) Put16(o, static_cast<std::uint16_t>(s));
    return o;
}

void WriteWavFile(const std::filesystem::path& file, const WavData& w) {
    auto bytes = EncodeWav(w);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace platform
