// DCMTK's IJG-derived codecs behind the companion library's C exports.
#include "DcmtkCodecs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmjpeg/djcparam.h"
#include "dcmtk/dcmjpeg/djdijg12.h"
#include "dcmtk/dcmjpeg/djdijg16.h"
#include "dcmtk/dcmjpeg/djdijg8.h"
#include "dcmtk/dcmjpeg/djeijg12.h"
#include "dcmtk/oflog/oflog.h"

namespace {

// Built once, on first use, by thread-safe static initialization and shared by every decoder and
// the encoder. Lowering the logger level is a side effect of that first call.
const DJCodecParameter& Parameters() {
  static const DJCodecParameter parameters = [] {
    // A codec library does not write to the terminal: damaged streams are reported by
    // the result alone.
    OFLog::getLogger("dcmtk.dcmjpeg").setLogLevel(OFLogger::ERROR_LOG_LEVEL);
    return DJCodecParameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default,
                            EPC_default);
  }();
  return parameters;
}

bool Decode(const uint8_t* data, size_t size, int precision, int width, int height,
            int components, int bytesPerSample, uint8_t* output, size_t outputSize) {
  // Computed in size_t so large frames do not overflow int. The caller's buffer must match
  // exactly: 512 x 512 grey at 2 bytes needs 524288.
  const size_t samples = static_cast<size_t>(width) * height * components;
  if (outputSize != samples * bytesPerSample) return false;
  std::unique_ptr<DJDecoder> decoder;
  // Precision picks the variant: 1-8 uses the 8-bit decoder, 9-12 the 12-bit one, 13-16 the 16-bit
  // one; anything above 16 is refused.
  if (precision <= 8)
    decoder = std::make_unique<DJDecompressIJG8Bit>(Parameters(), OFFalse);
  else if (precision <= 12)
    decoder = std::make_unique<DJDecompressIJG12Bit>(Parameters(), OFFalse);
  else if (precision <= 16)
    decoder = std::make_unique<DJDecompressIJG16Bit>(Parameters(), OFFalse);
  else
    return false;
  // Samples above 8 bits cannot fit in a 1-byte output.
  if (precision > 8 && bytesPerSample == 1) return false;
  if (decoder->init().bad()) return false;
  const size_t decodedBytes = samples * decoder->bytesPerSample();
  // DCMTK's source manager only reads; the copy keeps our caller's bytes const anyway.
  std::vector<uint8_t> source(data, data + size);
  // The decoder writes straight into `output` when its sample width equals the caller's. Example:
  // an 8-bit stream into 2-byte samples, 100 samples, gives decodedBytes 100 against outputSize
  // 200, so it goes through `scratch` and is widened.
  const bool direct = decodedBytes == outputSize;
  std::vector<uint8_t> scratch(direct ? 0 : decodedBytes);
  uint8_t* target = direct ? output : scratch.data();
  if (decoder
          ->decode(source.data(), static_cast<Uint32>(size), target,
                   static_cast<Uint32>(decodedBytes), OFFalse)
          .bad()) {
    return false;
  }
  if (!direct) {
    // 8-bit samples widened to 16 bits.
    for (size_t i = 0; i < samples; ++i) {
      // Little-endian 16-bit: the decoded byte is the low byte and the high byte is zero.
      output[2 * i] = scratch[i];
      output[2 * i + 1] = 0;
    }
  }
  return true;
}

bool Encode12(const uint8_t* input, int width, int height, int quality,
              std::unique_ptr<Uint8[]>& owner, Uint32& length) {
  // Larger sizes would not survive the Uint16 casts the encoder takes.
  if (width > 65535 || height > 65535) return false;
  const size_t samples = static_cast<size_t>(width) * height;
  std::vector<Uint16> pixels(samples);
  for (size_t i = 0; i < samples; ++i) {
    uint16_t v;
    std::memcpy(&v, input + 2 * i, 2);
    // memcpy reads native 16-bit values without any alignment need; values above 4095, the 12-bit
    // maximum, are clamped.
    pixels[i] = std::min<uint16_t>(v, 4095);
  }
  DJCompressIJG12Bit encoder(Parameters(), EJM_sequential, static_cast<Uint8>(quality));
  Uint8* compressed = nullptr;
  length = 0;
  const OFCondition status = encoder.encode(static_cast<Uint16>(width), static_cast<Uint16>(height),
                                            EPI_Monochrome2, 1, pixels.data(), compressed, length);
  // `owner` takes the buffer even when encoding failed, so it is released either way.
  owner.reset(compressed);
  return status.good() && compressed && length > 0;
}

}  // namespace

int PixcodecDcmtkDecode(const uint8_t* data, size_t size, int precision, int width, int height,
                        int components, int bytesPerSample, uint8_t* output, size_t outputSize) {
  if (!data || !output) return 0;
  return Decode(data, size, precision, width, height, components, bytesPerSample, output,
                outputSize)
             ? 1
             : 0;
}

int PixcodecDcmtkEncode12(const uint8_t* input, int width, int height, int quality,
                          uint8_t** compressed, size_t* length) {
  if (!input || !compressed || !length || width <= 0 || height <= 0) return 0;
  *compressed = nullptr;
  *length = 0;
  std::unique_ptr<Uint8[]> owner;
  Uint32 size = 0;
  if (!Encode12(input, width, height, quality, owner, size)) return 0;
  *compressed = owner.release();
  *length = size;
  return 1;
}

// Releases with delete[], matching the `unique_ptr<Uint8[]>` that held the buffer.
void PixcodecDcmtkFree(uint8_t* compressed) { delete[] compressed; }
