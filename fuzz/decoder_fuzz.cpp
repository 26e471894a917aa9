// The key decoder over any bytes from a terminal, the input going quiet
// where the fuzz bytes say: it never holds more than it must, and a quiet
// moment always leaves it holding nothing.
#include <cstdint>

#include "console/key_decoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::KeyDecoder decoder;
  // Byte 0xFF followed by 0xFF is one byte 0xFF; 0xFF followed by anything
  // else is a quiet moment, then that byte.
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      if (data[i + 1] != 0xFF) {
        decoder.idle();
        quorvel::fuzz::require(!decoder.midSequence(), "something held after a quiet moment");
        continue;
      }
      ++i;
    }
    decoder.feedByte(data[i]);
    while (auto key = decoder.next()) {
      quorvel::fuzz::require(key->refused || key->key.code != 0 || key->key.scan != 0,
                             "an empty key");
    }
  }
  decoder.idle();
  quorvel::fuzz::require(!decoder.midSequence(), "something held at the end");
  return 0;
}
