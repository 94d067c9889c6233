/*
 * Answers questions about a box type from constant tables: its general traits, the lowest firmware
 * for a feature, its display name and its input colours. Trait lookups go through one
 * bounds-checked function, and the name and colour functions build on the row it returns. Feature
 * questions find a row and a column and then compare versions as whole hundredths, except for type
 * 7, whose features have a test of their own. The functions keep no state, so they can be called
 * in any order.
 */
#include "devices/identity/xhwBoxTypes.h"

#include "common/gumResCore.h"
#include "devices/identity/xutBoxInfo.h"
#include "common/gumStringIds.h"

#include <cmath>
#include <iterator>
#include <wx/intl.h>

namespace {

// Serves as an ordinary minimum version, so no special test is needed; this holds as long as no
// firmware reaches 9.00.
constexpr float N = 9.0f;    // no version has the feature
constexpr float OPT = -1.0f; // type 7: with its option flag (answered by its driver)

// Columns of the feature table, in order.
constexpr int kTableTypes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14};
// The version arrays take their length from here, so a new type needs a value in every row. A
// value left out at the end of a row becomes 0, which means supported from the first version.
constexpr int kColumns = int(std::size(kTableTypes));

struct FeatureRow
{
    int feature;
    float version[kColumns];
};

// Lowest firmware version with each feature, per box type.
constexpr FeatureRow kFeatures[] = {
    // feature  2  3  4  5     6  7    8     9  10 12 14
    {1, {0, 0, 0, N, 0, 0, 0, 0, 0, 0, 0}},
    {2, {N, N, N, 0, N, N, 0, 0, 0, 0, N}},
    {3, {N, N, N, N, N, 0, N, 0, N, N, N}},
    {4, {N, 0, 0, 0, 0, 0, 0, 0, N, N, 0}},
    {5, {0, N, 0, 0, 0, N, 0, N, 0, 0, 0}},
    {6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7, {N, N, N, 0, N, N, N, N, N, N, N}},
    {8, {0, N, N, N, N, N, N, N, N, N, N}},
    {9, {N, N, N, N, N, 0, N, N, N, N, N}},
    {10, {N, 0, 0, N, N, N, 0, 0, N, N, 0}},
    {11, {N, N, N, N, N, N, N, N, N, N, 0}},
    {12, {N, N, 0, 0, 0, N, 0, 0, N, N, 0}},
    {13, {N, N, 0, N, N, N, N, N, N, N, N}},
    {14, {0, N, 0, 1.08f, 0, N, 0, N, N, N, N}},
    {15, {N, N, N, 0, N, N, 0, 0, N, 0, N}},
    {16, {N, N, 0, 0, 0, N, 0, 0, N, N, N}},
    {17, {N, N, N, N, N, 0, N, N, N, N, N}},
    {18, {0, N, N, N, N, N, N, N, N, N, N}},
    {19, {N, N, N, N, N, N, 0, 0, 0, 0, N}},
    {20, {N, N, 0, 0, 0, N, 0, N, 0, 0, N}},
    {21, {N, N, N, N, 0, N, 0, 0, N, N, N}},
    {22, {N, N, N, N, N, OPT, 1.02f, 0, 0, N, 0}},
    {23, {N, N, N, N, N, OPT, 1.02f, 0, 0, N, N}},
    {24, {N, N, N, 1.09f, N, N, 1.02f, 0, 0, 0, N}},
    {101, {N, N, N, N, N, N, 0, 0, N, N, N}},
    {102, {0, N, N, N, 0, 0, 0, 0, 0, 0, 0}},
    {103, {N, N, N, N, N, N, 0, 0, N, N, N}},
    {104, {N, N, N, N, 0, 0, 0, 0, 0, 0, 0}},
    {105, {N, N, N, N, N, N, 0, 0, N, N, N}},
    {107, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {109, {N, N, N, N, N, N, 0, 0, N, N, N}},
    {111, {N, N, N, N, N, N, 0, 0, N, N, N}},
    {201, {0, N, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {203, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {205, {0, N, 0, N, 0, 0, 0, 0, 0, 0, 0}},
    {208, {N, N, N, N, 0, 0, N, N, 0, 0, 0}},
    {209, {0, N, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {211, {N, N, 0, N, 0, 0, 0, 0, 0, 0, 0}},
    {213, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {215, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Default input colours: per input row, the palette entries of ranges 0 to 3.
constexpr int kColourTable1[][4] = {{32, 35, 33, 34}, {36, 39, 37, 38}, {40, 43, 41, 42}};
// The first four rows also serve table 0, so reordering them changes the default colours of types
// 10 to 14 as well.
constexpr int kColourTable2[][4] = {{32, 35, 33, 34}, {36, 39, 37, 38}, {40, 43, 41, 42},
                                    {44, 47, 45, 46}, {52, 55, 53, 54}, {56, 59, 57, 58}};
// Differs from the first table in its third row, which starts at 48 instead of 40.
constexpr int kColourTable3[][4] = {{32, 35, 33, 34}, {36, 39, 37, 38}, {48, 51, 49, 50}};
constexpr int kColourTable4[][4] = {
    {32, 35, 33, 34}, {36, 39, 37, 38}, {40, 43, 41, 42}, {48, 51, 49, 50}};
// Rows 2 and 3 are in the opposite order to table 4, so the two cannot be shared.
constexpr int kColourTable5[][4] = {{32, 35, 33, 34}, {36, 39, 37, 38}, {48, 51, 49, 50},
                                    {40, 43, 41, 42}, {52, 55, 53, 54}, {56, 59, 57, 58},
                                    {44, 47, 45, 46}};

// Indexed by box type.
constexpr CxhwBoxTypeTraits kTraits[] = {
    // inputs mask identify power tick slots colours connected name
    {3, 0, -1, 0, 32.0, 0, 1, 1, STR_LOGGER_NONE, nullptr},                                    // 0 no logger
    {3, 0, -1, 0, 32.0, 0, 1, 1, STR_LOGGER_NONE, nullptr},                                    // 1 unknown
    {3, 7, -1, -1, 32.0, 4, 1, 1, STR_LOGGER_BRENNICK, nullptr},                               // 2
    {3, 7, -1, -1, 32.0, 0, 1, 1, STR_LOGGER_BRENNICK_PLUS, nullptr},                          // 3
    {3, 7, -1, -1, 32.11838, 4, 1, 1, STR_LOGGER_PARDOVINE, nullptr},                          // 4
    {3, -1, -1, -1, 32.0, 4, 1, 1, STR_LOGGER_TUNDRANE, nullptr},                              // 5
    {6, 63, -1, -1, 1.0, 127, 2, 2, STR_LOGGER_LUMIVASTA, nullptr},                            // 6
    {6, -1, -1, 103, 1.0, 0, 5, 5, STR_LOGGER_MIVA_USB, nullptr}, // 7 at most; its driver asks the devices
    {3, -1, -1, -1, 32.0, 4, 1, 1, STR_LOGGER_ZEMBROW, nullptr},                               // 8
    {3, -1, -1, -1, 32.0, 0, 3, 3, STR_LOGGER_CINDRALLY, nullptr},                             // 9
    {4, 15, -1, 103, 1.0 / 3.0, 8, 0, 4, STR_LOGGER_NONE, wxTRANSLATE("Kestilon")},            // 10
    {4, 15, -1, 102, 1.0 / 3.0, 0, 0, 4, STR_LOGGER_NONE, wxTRANSLATE("Kestilon Bootloader")}, // 11
    {4, 1, 1, 103, 1.0 / 3.0, 8, 0, 4, STR_LOGGER_NONE, wxTRANSLATE("Tundrane 2")},            // 12
    {4, 1, 2, 102, 1.0 / 3.0, 0, 0, 4, STR_LOGGER_NONE, wxTRANSLATE("Tundrane 2 Bootloader")}, // 13
    {4, 15, 7, 60, 32.0, 4, 0, 0, STR_LOGGER_SIMULATED, nullptr},                              // 14 simulated
};
// Catches a missing or extra row but not two rows swapped, so the order must be kept by hand.
static_assert(std::size(kTraits) == BOX_TYPE_SIMULATED + 1, "a row per box type");

// A modulus that never yields a negative index, whatever the caller passes.
int PositiveMod(int value, int n)
{
    // The remainder takes the sign of the value: -1 % 4 is -1, which becomes 3. The divisor must
    // be positive.
    const int m = value % n;
    return m < 0 ? m + n : m;
}

// The row count may be smaller than the array, as for table 0, but must not exceed it. Input and
// range both wrap: input 5 in a table of three rows uses row 2.
template <size_t Rows>
int Entry(const int (&table)[Rows][4], int rows, int input, int range)
{
    return table[PositiveMod(input, rows)][PositiveMod(range, 4)];
}

int ColourEntry(int table, int input, int range)
{
    // Handled here because xhwInputColourTableEntry treats 0 as an unknown table and would answer
    // from the three-row one.
    if (table == 0) // the first four rows of the six-input table
        return Entry(kColourTable2, 4, input, range);
    return xhwInputColourTableEntry(table, input, range);
}

} // namespace

const CxhwBoxTypeTraits& xhwGetBoxTypeTraits(int boxType)
{
    // Any number outside the table gets the row for no logger, so callers need no check of their
    // own. The reference points into constant data and stays valid.
    if (boxType < 0 || boxType >= int(std::size(kTraits)))
        return kTraits[BOX_TYPE_NONE];
    return kTraits[boxType];
}

bool xhwIsSerialFamily(int boxType)
{
    // The range takes in every number between its ends, so a type added inside it joins this
    // family without a change here.
    return (boxType >= BOX_TYPE_2 && boxType <= BOX_TYPE_LUMIVASTA) || boxType == BOX_TYPE_ZEMBROW
           || boxType == BOX_TYPE_CINDRALLY;
}

bool xhwIsCommandFamily(int boxType)
{
    // The boot loader types 11 and 13 are left out, although their trait rows resemble those of 10
    // and 12.
    return boxType == BOX_TYPE_KESTILON || boxType == BOX_TYPE_TUNDRANE2;
}

int xhwFirmwareHundredths(float version)
{
    // Converting infinity or NaN to int is undefined, so these become -1, below the hundredths of
    // any real version.
    if (!std::isfinite(version))
        return -1;
    // Rounds to the nearest hundredth. As a float 1.02 lies just below its decimal value, and
    // plain truncation would make it 101 instead of 102.
    return int(std::floor(double(version) * 100.0 + 0.5));
}

bool xhwIsFirmwareAtLeast(float firmware, float version)
{
    // Refused before the comparison, because the -1 such a version turns into would pass against a
    // negative minimum such as OPT, which is -100 in hundredths.
    if (!std::isfinite(firmware))
        return false;
    return xhwFirmwareHundredths(firmware) >= xhwFirmwareHundredths(version);
}

float xhwGetFeatureVersion(int boxType, int feature)
{
    if (boxType == BOX_TYPE_MIVA)
        return N; // type 7 answers through its own feature test
    int column = -1;
    for (int i = 0; i < kColumns; ++i)
        if (kTableTypes[i] == boxType)
            column = i;
    // Types without a column, among them the boot loaders 11 and 13, get the same answer as an
    // unknown feature: no version has it.
    if (column < 0)
        return N;
    for (const FeatureRow& row : kFeatures)
        if (row.feature == feature)
            return row.version[column];
    return N;
}

bool xhwIsFeatureSupported(int feature, int boxType, float firmware)
{
    if (boxType == BOX_TYPE_NONE)
        return false;
    if (boxType == BOX_TYPE_MIVA)
        return true; // no identity to ask here
    // Feature 22 on type 8 needs 1.02, so firmware 1.01 fails with 101 against 102, and 1.02
    // passes.
    return xhwIsFirmwareAtLeast(firmware, xhwGetFeatureVersion(boxType, feature));
}

bool xhwIsMivaFeature(int feature, bool optionFitted)
{
    // The fixed cases match the zeros in the type 7 column of the feature table, and 22 and 23 its
    // OPT entries; a change to one belongs in the other too.
    switch (feature) {
    case 22:
    case 23:
        return optionFitted;
    case 1: case 3: case 4: case 6: case 9: case 17: case 102: case 104: case 107:
    case 201: case 203: case 205: case 208: case 209: case 211: case 213: case 215:
        return true;
    default:
        return false;
    }
}

int xhwGetStoredFileSlots(int boxType)
{
    return xhwGetBoxTypeTraits(boxType).m_storedSlots;
}

bool xhwUsesNameStamp(int boxType)
{
    return boxType == BOX_TYPE_NONE || boxType == BOX_TYPE_KESTILON
           || boxType == BOX_TYPE_TUNDRANE2;
}

bool xhwCanCalibratePh(int boxType)
{
    return boxType == BOX_TYPE_MIVA;
}

double xhwGetTimingTickMicroseconds(int boxType)
{
    return xhwGetBoxTypeTraits(boxType).m_tickUs;
}

void xhwGetBoxName(wxString& name, int mode, const CxutBoxInfo& info)
{
    const CxhwBoxTypeTraits& traits = xhwGetBoxTypeTraits(info.m_hardware);
    // Either short flag replaces the table's name for type 7, so this test comes before the
    // general lookup.
    if (info.m_hardware == BOX_TYPE_MIVA && (info.m_mivaOldShort || info.m_mivaNewShort))
        name = _("Miva");
    else if (traits.m_name)
        name = wxGetTranslation(traits.m_name);
    else
        name = gumGetString(traits.m_nameEntry);
    if (info.m_hardware == BOX_TYPE_PARDOVINE || info.m_hardware == BOX_TYPE_LUMIVASTA
        || info.m_hardware == BOX_TYPE_ZEMBROW)
        name << " " << info.m_model;
    // Without a common version type 7 shows no version number: mode 2 skips both the version and
    // the control interface text.
    if (info.m_hardware == BOX_TYPE_MIVA && info.m_commonVersion < 0)
        mode = 2;
    // Added before the version, so mode 0 can give "Kestilon (or compatible) version 1.05".
    if (info.m_compatible)
        name << " " << _("(or compatible)");
    if (mode == 0 || mode == 1) {
        // The common version is kept in hundredths, 105 being 1.05, and takes precedence over the
        // firmware version when it is not negative.
        const double version = info.m_commonVersion >= 0 ? info.m_commonVersion / 100.0
                                                       : double(info.m_firmware);
        name << " " << _("version") << " " << wxString::Format("%1.2f", version);
    }
    if (mode == 1 && info.m_varnok)
        name << _(", plus control interface");
}

int xhwInputColourTableEntry(int table, int input, int range)
{
    switch (table) {
    case 2: return Entry(kColourTable2, 6, input, range);
    case 3: return Entry(kColourTable3, 3, input, range);
    case 4: return Entry(kColourTable4, 4, input, range);
    case 5: return Entry(kColourTable5, 7, input, range);
    // Table 1 and any number not listed share the three-row table, so a lookup always finds a
    // colour.
    default: return Entry(kColourTable1, 3, input, range);
    }
}

int xhwGetInputColourIndex(int boxType, int input, int range)
{
    // Type 10 has table 0 here, so its input 3 at range 1 gives entry 47.
    return ColourEntry(xhwGetBoxTypeTraits(boxType).m_colours, input, range);
}

int xhwGetConnectedInputColourIndex(int boxType, int input, int range)
{
    // The connected colours may come from another table than the defaults: for type 10 it is table
    // 4, where input 3 at range 1 gives 51 instead of 47.
    return ColourEntry(xhwGetBoxTypeTraits(boxType).m_connectedColours, input, range);
}
