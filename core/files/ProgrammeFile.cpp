// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ProgrammeFile.h"

#include <cstring>

#include "controls/SliderScale.h"
#include "files/BinaryFields.h"

namespace sylmor {

// Moves a programme between a stream, a ProgrammeRecord and the ToneState. Loading reads a record
// and then applies it; saving captures one and then writes it. Reader and writer name the fields
// in the same order, so a change to one needs the same change in the other and in the item counts.
// The legacy flag set while reading later decides what applying takes from the record.
Error ReadProgramme(std::istream& in, ProgrammeRecord& out)
{
    return ReadRecord(in, kLegacyProgrammeBytes, kProgrammeItems, kLegacyProgrammeItems, out,
                      [](FieldReader& reader, ProgrammeRecord& record) {
                          for (int i = 0; i < kRanges; ++i) {
                              reader.U32(record.rangeMin[i]);
                              reader.U32(record.rangeMax[i]);
                          }
                          for (int g = 0; g < kGenerators; ++g) {
                              reader.F64(record.freq[g]);
                              reader.F64(record.diff[g]);
                              reader.U16(record.volume[g]);
                          }
                          for (auto& on : record.genOn)
                              reader.U8(on);
                          // A legacy file ends here, after 1 magic + 32 limits + 24 generator
                          // fields + 8 on/off bytes = 65 items. Its sides and duration keep the
                          // zeros the record starts with.
                          if (!record.legacy) {
                              for (auto& side : record.side)
                                  reader.I8(side);
                              reader.U32(record.duration);
                          }
                      });
}

bool WriteProgramme(std::ostream& out, const ProgrammeRecord& record)
{
    FieldWriter writer(out);
    // The full form is written whatever record.legacy says.
    writer.Bytes(kMagic, sizeof kMagic);
    for (int i = 0; i < kRanges; ++i) {
        writer.U32(record.rangeMin[i]);
        writer.U32(record.rangeMax[i]);
    }
    for (int g = 0; g < kGenerators; ++g) {
        writer.F64(record.freq[g]);
        writer.F64(record.diff[g]);
        writer.U16(record.volume[g]);
    }
    for (auto on : record.genOn)
        writer.U8(on);
    for (auto side : record.side)
        writer.I8(side);
    writer.U32(record.duration);
    // The magic counts as one item: 1 + 32 + 24 + 8 + 8 sides + 1 duration = 74.
    return writer.Items() == kProgrammeItems;
}

ProgrammeRecord CaptureProgramme(const ToneState& state)
{
    ProgrammeRecord record;
    // Sizes come from the record's arrays, so the state's arrays must match them in element type
    // and length.
    std::memcpy(record.rangeMin, state.m_rangeMin, sizeof record.rangeMin);
    std::memcpy(record.rangeMax, state.m_rangeMax, sizeof record.rangeMax);
    std::memcpy(record.freq, state.m_freq, sizeof record.freq);
    std::memcpy(record.diff, state.m_diff, sizeof record.diff);
    std::memcpy(record.volume, state.m_volume, sizeof record.volume);
    std::memcpy(record.genOn, state.m_genOn, sizeof record.genOn);
    std::memcpy(record.side, state.m_side, sizeof record.side);
    record.duration = state.m_duration;
    return record;
}

void ApplyProgramme(const ProgrammeRecord& record, ToneState& state)
{
    std::memcpy(state.m_rangeMin, record.rangeMin, sizeof record.rangeMin);
    std::memcpy(state.m_rangeMax, record.rangeMax, sizeof record.rangeMax);
    std::memcpy(state.m_freq, record.freq, sizeof record.freq);
    std::memcpy(state.m_diff, record.diff, sizeof record.diff);
    for (int g = 0; g < kGenerators; ++g) {
        // A volume above 100 would overflow the 16-bit samples into noise.
        state.m_volume[g] = ClampVolume(record.volume[g]);
    }
    std::memcpy(state.m_genOn, record.genOn, sizeof record.genOn);
    // The zeros a legacy record holds for sides and duration were never in the file, so they must
    // not reach the state.
    if (record.legacy) {
        for (auto& side : state.m_side)
            side = 1;
    } else {
        std::memcpy(state.m_side, record.side, sizeof record.side);
        state.m_duration = record.duration;
    }
    // Runs after m_genOn is copied; any nonzero byte becomes 1 here, while m_genOn keeps the byte
    // as stored.
    for (int g = 0; g < kGenerators; ++g)
        state.m_enableBox[g] = state.m_genOn[g] != 0 ? 1 : 0;
    state.MarkAllDirty();
}

}  // namespace sylmor
