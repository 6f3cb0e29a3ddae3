// Sound-only AVI files: the ambient loop in the chosen coding.
#include "mediagen/ambient_sound.h"
#include "mediagen/avi_writer.h"
#include "mediagen/kinds.h"

namespace mediagen {

bool writeSoundTrack(const std::string& path, const SoundTrack& sound) {
    AudioEncoder encoder;
    if (!encoder.open(sound.codec, sound.sampleRate, sound.channels)) return false;
    std::vector<EncodedPacket> packets;
    if (!sound.empty && !encoder.encodeAll(ambientLoop(sound.sampleRate, sound.seconds), packets)) return false;
    return writeSingleStreamAvi(path, encoder.context(), 0, packets);
}

}  // namespace mediagen
