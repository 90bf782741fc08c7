// The largest file each reader takes, in bytes: generous against real files (each figure says
// why), small enough that a wrong file is refused before it is read into memory or parsed.
// docs/file-formats.md lists the same table; a reader names its format in its refusals.
#pragma once

#include "OutsideFile.h"

namespace outside::formats
{

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;
inline constexpr std::uint64_t GiB = 1024 * MiB;

// Presets of the newer externals (OSC text ".txt", binary bundle ".osc", Max coll ".coll"): one
// object's whole state, which must load back. The reverberator's is well under 1 MiB; the
// editor's largest (every element kind of its scene at its largest count, about 2.6 million
// messages: ZspOscLimits.h) is about 130 MB as text, 150 MB as ".osc", 165 MB as ".coll".
inline constexpr Format Preset{"preset", 256 * MiB};
// Scene snapshots of the older viewers ("readsnapshot"): XML, one element a source; a stored
// scene of the viewers' 250 sources is 16.5 KB, so some thousand of them.
inline constexpr Format ViewerSnapshot{"snapshot file", 16 * MiB};
// Key mappings of the windows ("/keymapping/load"): an XML list of a few hundred keys.
inline constexpr Format KeyMapping{"key-mapping file", 1 * MiB};
// Pictures (background images of the viewers and planes: PNG, JPEG, GIF). A 100-megapixel
// photograph as JPEG is about 50 MB.
inline constexpr Format Picture{"picture", 64 * MiB};
// SDIF HRTF and near-field sets (".hrtf", ".near"), both generations: measured sets are a few MB
// (1550 directions of 512-tap pairs as 64-bit floats: 13 MB).
inline constexpr Format SdifHrtfSet{"SDIF HRTF set", 256 * MiB, "an"};
// Any SDIF file the SDIF library opens by name for reading (its text types file, the probes of the
// set loaders, the older library's readers): as large as the largest SDIF set read, a WFS set.
// The set loaders check their own, smaller limits first.
inline constexpr Format SdifFile{"SDIF file", 1 * GiB, "an"};
// The older binaural panners' coll sets: 710 directions of text coefficients, about 1 MB.
inline constexpr Format CollHrtfSet{"coll HRTF set", 64 * MiB};
// SOFA sets: the reader takes at most 1 GiB of data, and the file holds it with its structure.
inline constexpr Format SofaSet{"SOFA file", 2 * GiB};
// WFS filter and directivity sets: a directivity set of 100 points, 128 loudspeakers, 16
// harmonics and 512-tap filters as floats is 420 MB.
inline constexpr Format WfsSet{"WFS set", 1 * GiB};
// Sound files the libraries read whole (the editor's "/load", the older audio-file manager): the
// 4 GiB of a plain WAV file.
inline constexpr Format AudioFile{"audio file", 4 * GiB, "an"};
// Sound files the older library reads a block at a time (its WAV, RF64, AIFF and MP3 readers):
// only the formats bound them, and RF64 goes beyond 4 GiB.
inline constexpr Format StreamedSoundFile{"sound file", 64 * GiB};
// XML documents of the older library (documentation database, settings).
inline constexpr Format XmlDocument{"XML file", 16 * MiB, "an"};

// A file read through the libraries' general signatures, which name no format (zsp::FileReader of a
// file alone, zsp::BinaryFile::ReadData, zsp::TextFileReader::Open, zsp::FileHandle's opening for
// reading) and the older library's copy of a file it adds to: they read the whole file into
// memory, so the limit is the largest file a reader of the libraries takes whole, the 4 GiB of a
// plain WAV file.
inline constexpr Format AnyFile{"file", 4 * GiB};

// maxhost and tmx.
// maxhost's input sound (--in): read a block at a time, so only the format bounds it (RF64 and
// Wave64 go beyond 4 GiB).
inline constexpr Format HostSound{"input sound", 64 * GiB, "an"};
// maxhost's message scripts (-f): a generated script of a million lines is about 40 MB.
inline constexpr Format HostScript{"script", 256 * MiB};
// maxhost's answers to file dialogs (":dialog FILE"): only checked to be a regular file; the object
// that asked reads it under its own format's limit.
inline constexpr Format DialogAnswer{"dialog answer", UINT64_MAX};
// maxhost's binary OSC packets (":packet FILE"): one packet, as one message reaches an inlet.
inline constexpr Format OscPacket{"OSC packet", 16 * MiB, "an"};

// The phase-vocoder kernel's text inputs: break-point files ("-trans", "-F0", ...; hours of a
// contour at a point every millisecond are some hundred MB), parameter files and message
// catalogues.
inline constexpr Format BreakPoints{"break-point file", 512 * MiB};
inline constexpr Format KernelParameters{"parameter file", 64 * MiB};
inline constexpr Format MessageCatalogue{"message catalogue", 16 * MiB};
// The f0 command's magnitude spectra (-oi): read a spectrum at a time, so only the format bounds
// it (an hour of 4096-point spectra every 5 ms is 12 GB).
inline constexpr Format F0Spectra{"spectrum file", 64 * GiB};

} // namespace outside::formats
