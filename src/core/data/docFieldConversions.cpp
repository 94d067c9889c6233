// What a channel remembers of its conversions, so that converting back to a
// unit it had gives back the readings it had there.
#include "data/docField.h"

#include "data/docSums.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a factor written to six figures may lie from the one it stands
// for, as a share of it.
constexpr double kFactorShare = 5e-6;

// The most states remembered: a long chain forgets its middle.
constexpr size_t kMostStates = 8;

// The second term allows for double rounding in proportion to the sizes compared, so that two
// equal maps still match when the slack is 0.
bool Near(double a, double b, double slack)
{
    return std::fabs(a - b) <= slack + 1e-12 * (std::fabs(a) + std::fabs(b));
}

} // namespace

// Chains a further conversion onto this map: (x * gain + offset) * eg + eo. With gain 1.8 and
// offset 32, then eg 1/1.8 and eo -17.7778, the result is gain 1 and an offset of about 0. The
// slack grows by the sizes of the terms, not of their sum, so here the second step adds (17.7778 +
// 17.7778) * 5e-6, about 0.00018, although the offset itself cancels.
CdocField::CconversionMap CdocField::CconversionMap::Then(double eg, double eo) const
{
    CconversionMap next;
    next.gain = gain * eg;
    next.offset = offset * eg + eo;
    next.slack[0] = slack[0] * std::fabs(eg) + std::fabs(next.gain) * kFactorShare;
    next.slack[1] = slack[1] * std::fabs(eg) + (std::fabs(offset * eg) + std::fabs(eo)) * kFactorShare;
    return next;
}

bool CdocField::CconversionMap::IsNear(const CconversionMap& other) const
{
    return ::Near(gain, other.gain, slack[0] + other.slack[0]) &&
           ::Near(offset, other.offset, slack[1] + other.slack[1]);
}

CdocField::CconvertedState CdocField::TakeConvertedState() const
{
    CconvertedState state;
    state.unit = m_unit;
    state.calibration[0] = m_gain;
    state.calibration[1] = m_offset;
    state.places = m_places;
    state.scaled = m_scaled;
    state.values[0].assign(std::begin(m_samples), std::end(m_samples));
    state.values[1].assign(std::begin(m_unsmoothed), std::end(m_unsmoothed));
    state.current = m_current;
    state.ranges[0] = m_cal;
    state.ranges[1] = m_def;
    state.ranges[2] = m_now;
    state.ranges[3] = m_dataRange;
    return state;
}

// The current value and the ranges are left out on purpose: TakeBackConversion handles each of
// them on its own when it has changed.
bool CdocField::IsAsConverted(const CconvertedState& state) const
{
    return state.unit == m_unit && state.calibration[0] == m_gain && state.calibration[1] == m_offset &&
           state.places == m_places && std::equal(state.values[0].begin(), state.values[0].end(), m_samples) &&
           std::equal(state.values[1].begin(), state.values[1].end(), m_unsmoothed);
}

bool CdocField::TakeBackConversion(const wxString& units, double eg, double eo, float g, float o)
{
    // Samples, unit, calibration or places changed since the last conversion make the remembered
    // states useless, so they are dropped and the caller has to convert normally.
    if (m_conversions.empty() || !IsAsConverted(m_conversions.back())) {
        m_conversions.clear();
        return false;
    }
    const CconvertedState& last = m_conversions.back();
    const CconversionMap map = last.map.Then(eg, eo);
    // Starts at the state before the last and goes back; with a single state the loop doesn't run.
    for (size_t k = m_conversions.size() - 1; k-- > 0;) {
        const CconvertedState& state = m_conversions[k];
        if (state.unit != units || !map.IsNear(state.map))
            continue;
        std::copy(state.values[0].begin(), state.values[0].end(), m_samples);
        std::copy(state.values[1].begin(), state.values[1].end(), m_unsmoothed);
        // A current value or a range changed since the conversion is
        // converted as the conversion goes.
        if (m_current == last.current)
            m_current = state.current;
        else if (!docIsNoValue(m_current))
            m_current = docFiniteOrNoValue(docDecimal(m_current, m_places) * eg + eo);
        CxhwMinMax* ranges[] = {&m_cal, &m_def, &m_now, &m_dataRange};
        for (int r = 0; r < 4; ++r) {
            // A range untouched since the last conversion gets its old limits back exactly; a
            // changed one is scaled by g and o and put in order again.
            if (*ranges[r] == last.ranges[r]) {
                *ranges[r] = state.ranges[r];
                continue;
            }
            ranges[r]->Scale(g, o);
            ranges[r]->Normalise();
        }
        m_unit = units;
        m_gain = state.calibration[0];
        m_offset = state.calibration[1];
        m_places = state.places;
        m_scaled = state.scaled;
        // Later states are dropped, so the restored one is now the last and the next conversion
        // chains from it. This ends the use of the references into the vector.
        m_conversions.resize(k + 1);
        return true;
    }
    return false;
}

void CdocField::BeginConversion()
{
    // An unchanged channel goes on with its chain; otherwise a new chain starts from the channel
    // as it stands.
    if (!m_conversions.empty() && IsAsConverted(m_conversions.back()))
        return;
    m_conversions.clear();
    m_conversions.push_back(TakeConvertedState());
}

void CdocField::EndConversion(double eg, double eo)
{
    CconvertedState state = TakeConvertedState();
    // BeginConversion must have run before, since back() needs a state to chain from.
    state.map = m_conversions.back().map.Then(eg, eo);
    // The second state goes, not the first, so the way back to the readings the chain began with
    // stays open.
    if (m_conversions.size() >= kMostStates)
        m_conversions.erase(m_conversions.begin() + 1);
    m_conversions.push_back(std::move(state));
}
