// SPDX-License-Identifier: GPL-3.0-or-later
// "Eksportuj dźwięk..." of the window menu: the current settings for the
// duration in the box, or the loaded sequence whole, into a sound file whose
// extension names its format.
// The sound is rendered off the user-interface thread, so that playback goes
// on meanwhile, by the renderer's own code from a snapshot of the settings:
// the file holds what sylmor-render writes from the same programme or
// sequence.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ErrorText.h"
#include "app/FileCommands.h"
#include "app/ToneDlg.h"
#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgressDialog.h"
#include "platform/Settings.h"
#include "render/Formats.h"
#include "render/RenderLoop.h"
#include "render/SoundFileSink.h"
#include "sequence/Sequence.h"

namespace sylmor {

using namespace platform;

namespace {

// The formats a user knows, each an entry of its own, in this order, where
// this build writes them; then every format offered, in one entry.
struct KnownFormat {
    const char* name;  // the renderer's --format name
    const char* description;
};
constexpr KnownFormat kKnownFormats[] = {
    {"wav", "WAV"},
    {"flac", "FLAC, bezstratny"},
    {"vorbis", "Ogg Vorbis"},
    {"opus", "Opus"},
    {"mp3", "MP3"},
    {"aiff", "AIFF"},
    {"w64", "W64, także ponad 4 GiB"},
    {"rf64", "RF64, także ponad 4 GiB"},
};
// Formats whose extension means another format to most users: .mpc is
// Musepack to them, not the Akai sampler's format that libsndfile writes.
constexpr const char* kNotOffered[] = {"mpc"};

bool Offered(const render::OutputFormat& format)
{
    return std::none_of(std::begin(kNotOffered), std::end(kNotOffered),
                        [&](const char* name) { return format.name == name; });
}

std::string PatternOf(const render::OutputFormat& format)
{
    std::string pattern = "*." + format.extension;
    for (const std::string& other : format.otherExtensions)
        pattern += ";*." + other;
    return pattern;
}

// The dialog's type list: the known formats, then "Wszystkie obsługiwane".
std::vector<FileFilter> SoundFileTypes()
{
    std::vector<FileFilter> types;
    for (const KnownFormat& known : kKnownFormats)
        if (const render::OutputFormat* format = render::FindFormat(known.name);
            format && format->name == known.name) {
            const std::string pattern = PatternOf(*format);
            types.push_back({std::string(known.description) + " (" + pattern + ")", pattern,
                             format->extension});
        }
    // The known ones first, in their order, then the rest as libsndfile lists them.
    std::vector<std::string> extensions;
    std::vector<const render::OutputFormat*> formats;
    for (const KnownFormat& known : kKnownFormats)
        if (const render::OutputFormat* format = render::FindFormat(known.name))
            formats.push_back(format);
    for (const auto& format : render::WritableFormats())
        formats.push_back(&format);
    for (const render::OutputFormat* each : formats) {
        const render::OutputFormat& format = *each;
        if (!Offered(format))
            continue;
        std::vector<std::string> own = {format.extension};
        own.insert(own.end(), format.otherExtensions.begin(), format.otherExtensions.end());
        for (const std::string& extension : own)
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(extension);
    }
    std::string all;
    for (const auto& extension : extensions)
        all += (all.empty() ? "*." : ";*.") + extension;
    types.push_back({"Wszystkie obsługiwane (" + all + ")", all, ""});
    return types;
}

}  // namespace

void CToneDlg::OnExportSound()
{
    // A duration just typed counts; a refused one has said so.
    if (!UpdateData(TRUE))
        return;
    std::vector<FileFilter> types = SoundFileTypes();
    OPENFILENAME ofn;
    ofn.hwndOwner = this;
    ofn.filterDescription = types.front().description;
    ofn.filterPattern = types.front().pattern;
    ofn.defExt = types.front().extension;
    ofn.moreFilters.assign(types.begin() + 1, types.end());
    ofn.nFilterIndex = m_exportType;
    ofn.file = &m_exportName;
    ofn.initialDir = ReadSetting(FolderSetting("eksport"));
    ofn.title = "Eksportuj dźwięk do pliku";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileName(ofn)) {
        if (CommDlgExtendedError() != 0)
            MessageBox("Wystąpił błąd !!!", "Uwaga !!!", MB_OK | MB_ICONERROR);
        return;
    }
    m_exportType = ofn.nFilterIndex;
    RememberFolder("eksport", m_exportName);
    // Any extension of a format is welcome here, not only the chosen entry's.
    render::Encoding encoding;
    encoding.format = render::FormatForFileName(m_exportName);
    if (encoding.format && !Offered(*encoding.format))
        encoding.format = nullptr;
    const auto refuse = [this](const Error& error) {
        const WindowMessage message = MessageFor(error);
        MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
    };
    if (!encoding.format) {
        refuse(Error::Of(ErrorCode::UnknownFormat, m_exportName));
        return;
    }

    // What Zapisz would save, or the sequence that PLAY would play, taken
    // now: the window goes on changing, the export does not.
    const ProgrammeRecord record = CaptureProgramme(*this);
    std::optional<Sequence> sequence;
    if (HasSequence())
        sequence = m_sequence->GetSequence();
    const std::int64_t frames =
        sequence ? sequence->TotalFrames() : std::int64_t{m_duration} * 60 * kSampleRate;
    // A length the format cannot hold is known now, not after the work.
    if (const Error error = render::CheckLength(*encoding.format, frames); !error.Ok()) {
        refuse(error);
        return;
    }
    const std::string path = m_exportName;
    // The work's own: after "Anuluj" it goes on until it has removed its
    // temporary, and may outlive this call.
    auto outcome = std::make_shared<render::RenderOutcome>();
    auto work = [outcome, record, sequence = std::move(sequence), frames, path,
                 encoding](CProgressDialog::Work& progress) {
        // As sylmor-render reads a programme file into a fresh engine.
        ToneEngine engine;
        engine.ApplyBuiltInDefaults();
        engine.m_duration = 30;
        if (!sequence)
            ApplyProgramme(record, engine);
        render::SoundFileSink sink;
        if (Error error = sink.Open(path, frames, encoding); !error.Ok()) {
            *outcome = {render::RenderOutcome::Failed, error};
            return;
        }
        const auto proceed = [&](std::int64_t done) {
            progress.Progress(done, frames);
            return !progress.Cancelled();
        };
        *outcome = sequence ? render::RenderSequence(engine, *sequence, frames, sink, proceed)
                            : render::RenderProgramme(engine, frames, sink, proceed);
    };
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    CProgressDialog progress("Eksport dźwięku", "Zapisuję " + name, std::move(work), this);
    const int ended = progress.DoModal();
    if (ended == -1) {
        MessageBox("Nie mogę rozpocząć eksportu !!!", "Błąd !!!", MB_OK | MB_ICONERROR);
        return;
    }
    // "Anuluj": the window says nothing, now or later. The work, told to
    // stop, removes its temporary on its own thread and leaves a file of that
    // name from before as it was. One that had returned by itself as the
    // button came ends the dialog with IDOK, and its end is told below.
    if (ended != IDOK)
        return;
    switch (outcome->end) {
    case render::RenderOutcome::Done:
        MessageBox("Dźwięk zapisany w pliku\n" + path, "Eksport dźwięku",
                   MB_OK | MB_ICONINFORMATION);
        break;
    case render::RenderOutcome::Stopped:
        break;  // asked for; nothing is left of the file
    case render::RenderOutcome::Failed: {
        const WindowMessage message = ExportFailureFor(outcome->error);
        MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
        break;
    }
    }
}

}  // namespace sylmor
