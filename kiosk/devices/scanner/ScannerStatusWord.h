/*
 * Names the single bits of the status word, so that several conditions can be read from one number
 * by masking. Each constant has exactly one bit and shares it with no other: 0x80000008 holds
 * JAMMED and SYSTEMHALTED together.
 */
#pragma once

#include <QtGlobal>

// Bits of the scanner's 32-bit status word ("#" message).
namespace ScannerStatusWord {
constexpr quint32 JAMMED = 0x80000000;
constexpr quint32 INITIALIZING = 0x40000000;
constexpr quint32 END_OF_COUNT = 0x20000000;
constexpr quint32 INTERNAL_ERROR = 0x10000000;
constexpr quint32 USER_SLOT_ENG = 0x04000000;
constexpr quint32 BOX_FULL = 0x02000000;
constexpr quint32 JAM_FEED = 0x00800000;
constexpr quint32 DOCUMENT_EXPOSED = 0x00400000;
constexpr quint32 JAM_SORTING = 0x00200000;
constexpr quint32 JAM_PRINTING = 0x00080000;
constexpr quint32 JAM_AT_INIT = 0x00040000;
constexpr quint32 JAM_PREEFED = 0x00020000;
constexpr quint32 DRUM_KO = 0x00004000;
constexpr quint32 DSP_KO = 0x00002000;
constexpr quint32 MISSING_24V = 0x00001000;
constexpr quint32 JAM_READ = 0x00000800;
constexpr quint32 LIFT_KO = 0x00000400;
constexpr quint32 MACHINE_FAILURE = 0x00000080;
constexpr quint32 HOST_ERROR = 0x00000040;
constexpr quint32 HOSTLINE_ERROR = 0x00000020;
constexpr quint32 HOSTLINE_BREAK = 0x00000010;
// frmScanner::decodeStatus acts on the fault bits only when this one is set; without it, only
// HOSTLINE_ERROR is looked at.
constexpr quint32 SYSTEMHALTED = 0x00000008;
constexpr quint32 MACHINE_UNAVAILABLE = 0x00000004;
constexpr quint32 FEEDER_EMPTY = 0x00000002;
constexpr quint32 WITHDRAWN_DOCS = 0x00000001;
} // namespace ScannerStatusWord
