// Channel colours by the document's colour scheme.
#include "document/appOptions.h"
#include "data/docData.h"
#include "data/docPalette.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"

namespace {

// Standard colouring tries this many ranges of an input before it turns to the general list.
constexpr int kRanges = 4;
constexpr int kInputs = 6;

// Black has two meanings here: the fixed colour of the time channels, and the answer for an input
// that has no colour of its own.
const CdocColour kBlack(0, 0, 0);

// Stored copies count as well as live channels, so both are coloured by the logger type and input
// they were read from.
bool IsSensorData(const CdocField& field)
{
    return field.m_content == CONTENT_SENSOR || field.m_content == CONTENT_STORED_SENSOR;
}

} // namespace

void docSetDefaultColour(CdocFieldHdr& field)
{
    field.m_colour = CdocColour();
}

// The channel being coloured is compared too. That does no harm in the assigning methods, as they
// call this only while that channel still has the null colour.
bool CdocData::HasColour(const CdocColour& colour) const
{
    for (int i = 0; i < m_fields.GetCount(); ++i)
        if (m_fields.GetAt(i)->m_colour == colour)
            return true;
    return false;
}

CdocColour CdocData::GetInputColour(int boxType, int input, int range) const
{
    // The connected logger's own type may colour its inputs differently, and
    // a packet logger as its devices are coloured: its published colours.
    const bool connected = m_doc && boxType == m_doc->m_boxInfo.m_info.m_hardware;
    // Data from another logger type, or a store without a document, takes the fixed colours of its
    // type.
    if (!connected)
        return docPaletteColour(xhwGetInputColourIndex(boxType, input, range));
    // A negative index means that nothing is published for this input and range, and the connected
    // type's own table decides.
    const int published = m_doc->m_boxInfo.GetInputColourIndex(boxType, input, range);
    return docPaletteColour(published >= 0 ? published
                                           : xhwGetConnectedInputColourIndex(boxType, input, range));
}

// Compares with both logger types on 6 inputs in 4 ranges, whichever logger is connected.
bool CdocData::IsLoggerInputColour(const CdocColour& colour) const
{
    for (int input = 0; input < kInputs; ++input)
        for (int range = 0; range < kRanges; ++range)
            if (colour == docPaletteColour(xhwGetInputColourIndex(BOX_TYPE_MIVA, input, range)) ||
                colour == docPaletteColour(xhwGetInputColourIndex(BOX_TYPE_LUMIVASTA, input, range)))
                return true;
    return false;
}

// The list must hold DOC_COLOUR_LIST_SIZE entries, and earlier entries are preferred.
CdocColour CdocData::PickFreeColour(const int* list, bool avoid) const
{
    for (int i = 0; i < DOC_COLOUR_LIST_SIZE; ++i) {
        const CdocColour colour = docPaletteColour(list[i]);
        if ((!avoid || !IsLoggerInputColour(colour)) && !HasColour(colour))
            return colour;
    }
    // Reached when the first pass found nothing. It matters only with avoid set, when a free
    // logger input colour is better than none.
    for (int i = 0; i < DOC_COLOUR_LIST_SIZE; ++i) {
        const CdocColour colour = docPaletteColour(list[i]);
        if (!HasColour(colour))
            return colour;
    }
    return CdocColour();
}

// Runs before the other channels are coloured, so that black already counts as taken when they
// look for a free colour.
void CdocData::ColourTimeChannels()
{
    CdocFieldKey key;
    if (m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        key.m_field->m_colour = kBlack;
    if (m_fields.FindContent(key, 0, CONTENT_READING))
        key.m_field->m_colour = kBlack;
}

void CdocData::AssignColours()
{
    if (m_doc && m_doc->m_colours == 1)
        AssignHighContrastColours();
    else
        AssignStandardColours();
}

// Works in three passes so that sensor data has first claim: input colours, then list colours for
// sensor data left over, then the remaining channels. Channels that already have a colour keep it,
// the time channels apart.
void CdocData::AssignStandardColours()
{
    // Before a run, a channel that is no logger input keeps clear of the
    // colours that a logger shows on its inputs, so it is not taken for one.
    const bool avoid = !m_doc || (m_doc->m_state <= DOC_STATE_READY && m_doc->m_colours == 0);
    ColourTimeChannels();
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField& field = *m_fields.GetAt(i);
        if (!IsSensorData(field) || field.m_colour.IsOk())
            continue;
        for (int range = 0; range < kRanges; ++range) {
            // With two uncoloured channels on one input, the first takes the colour of range 0;
            // the second finds it in use and goes on to range 1.
            const CdocColour colour = GetInputColour(field.m_hardware, field.m_socket, range);
            if (colour == kBlack)
                break;
            if (!HasColour(colour)) {
                field.m_colour = colour;
                break;
            }
        }
    }
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField& field = *m_fields.GetAt(i);
        // Logger input colours are avoided only for an input that has no colour of its own.
        if (IsSensorData(field) && !field.m_colour.IsOk())
            field.m_colour = PickFreeColour(docStandardColours,
                                            GetInputColour(field.m_hardware, field.m_socket, 0) == kBlack);
    }
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField& field = *m_fields.GetAt(i);
        if (!field.m_colour.IsOk())
            field.m_colour = PickFreeColour(docStandardColours, avoid);
    }
}

void CdocData::AssignHighContrastColours()
{
    ColourTimeChannels();
    // Pass 0 serves sensor data and pass 1 whatever is left, so sensor channels get the earliest
    // free entries of the list.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_fields.GetCount(); ++i) {
            CdocField& field = *m_fields.GetAt(i);
            if ((pass == 1 || IsSensorData(field)) && !field.m_colour.IsOk())
                field.m_colour = PickFreeColour(docHighContrastColours, false);
        }
}

void CdocData::SetColourScheme(int scheme)
{
    if (!appIsAllowed(FEATURE_COLOUR_THEME))
        return;
    if (m_doc)
        m_doc->m_colours = scheme;
    if (CappOptions* options = appGetOptions())
        options->m_colourTheme = scheme;
    // All channels are cleared before one is coloured: the assigning methods pass over coloured
    // channels, and a leftover colour would count as taken.
    for (int i = 0; i < m_fields.GetCount(); ++i)
        docSetDefaultColour(*m_fields.GetAt(i));
    AssignColours();
    ModifyAndUpdateViews(HINT_CHANNEL_ADDED, nullptr);
}
