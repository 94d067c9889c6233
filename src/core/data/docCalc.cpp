// A formula's token list as built on the keypad: which key may be pressed
// after which token, what each key appends, and the text of the formula.
#include "data/docCalc.h"

#include "data/docData.h"
#include "document/docDoc.h"

#include <algorithm>

CdocCalc::CdocCalc()
{
    // Fills the shared table of token texts at the first formula; later calls find it ready.
    docInitCalcTokenTexts();
}

// Beyond what Clear does, this also drops the formula's place in the set, its channel and its last
// result.
void CdocCalc::Reset()
{
    Clear();
    m_order = -1;
    m_field.Clear();
    m_value = DOC_NO_VALUE;
}

void CdocCalc::Clear()
{
    // Only the counts go to zero. Old entries stay in the arrays, which is why AppendToken clears
    // a slot before it fills it.
    m_tokens.m_count = 0;
    m_nodes.m_count = 0;
    m_cursor = 0;
    m_modified = false;
}

// Sorts the last token into the few classes the keypad rules need. Each Can operation decides from
// this class alone, except that a closing bracket also needs the bracket count and a point needs
// the number's text.
CdocCalc::LastToken CdocCalc::GetLastToken() const
{
    if (m_tokens.m_count <= 0)
        return LAST_NONE;
    const CdocCalcToken& last = m_tokens.m_tokens[m_tokens.m_count - 1];
    switch (last.m_kind) {
    case CALC_TOKEN_NONE:
    case CALC_TOKEN_ADD:
    case CALC_TOKEN_SUBTRACT:
    case CALC_TOKEN_MULTIPLY:
    case CALC_TOKEN_DIVIDE:
    case CALC_TOKEN_POWER:
    case CALC_TOKEN_OPEN:
    case CALC_TOKEN_SQRT:
        // After any of these an operand must follow, just as at the start of a formula, so they
        // share its class.
        return LAST_NONE;
    case CALC_TOKEN_CLOSE:
        return LAST_CLOSE;
    case CALC_TOKEN_NUMBER: {
        float value = 0.0f;
        // A number that does not read can still be typed on, but no operator or closing bracket
        // may follow it.
        return last.GetNumber(value) ? LAST_NUMBER : LAST_INCOMPLETE;
    }
    case CALC_TOKEN_CHANNEL:
        return LAST_CHANNEL;
    }
    // Every Can operation refuses this class, so only DeleteLast or Clear gets the keypad going
    // again.
    return LAST_OTHER;
}

int CdocCalc::GetOpenBrackets() const
{
    int open = 0;
    for (int i = 0; i < m_tokens.m_count; ++i) {
        const CdocCalcTokenKind kind = m_tokens.m_tokens[i].m_kind;
        // The square root's text brings its own bracket, so it needs a closing one too: sqrt( ( 2
        // ) leaves one open.
        if (kind == CALC_TOKEN_OPEN || kind == CALC_TOKEN_SQRT)
            ++open;
        else if (kind == CALC_TOKEN_CLOSE)
            --open;
    }
    return open;
}

// Needs at least one token, as it indexes the last one unchecked; CanAppendPoint calls it only
// once the last token is known to be a number.
bool CdocCalc::LastNumberHasPoint() const
{
    const wxString& text = m_tokens.m_tokens[m_tokens.m_count - 1].m_text;
    return text.Find(docGetCalcTokenText(CALC_TEXT_POINT)) != wxNOT_FOUND;
}

bool CdocCalc::CanAppendChannel() const
{
    return GetLastToken() == LAST_NONE;
}

bool CdocCalc::CanAppendOpenBracket() const
{
    return GetLastToken() == LAST_NONE;
}

bool CdocCalc::CanAppendSqrt() const
{
    return GetLastToken() == LAST_NONE;
}

// The one operator also allowed where an operand is due, where it is a negation: 2*-3 can be
// typed, 2*+3 cannot.
bool CdocCalc::CanAppendSubtract() const
{
    const LastToken last = GetLastToken();
    return last == LAST_NONE || last == LAST_CLOSE || last == LAST_NUMBER || last == LAST_CHANNEL;
}

bool CdocCalc::CanAppendAdd() const
{
    const LastToken last = GetLastToken();
    return last == LAST_CLOSE || last == LAST_NUMBER || last == LAST_CHANNEL;
}

bool CdocCalc::CanAppendMultiply() const
{
    return CanAppendAdd();
}

bool CdocCalc::CanAppendDivide() const
{
    return CanAppendAdd();
}

bool CdocCalc::CanAppendPower() const
{
    return CanAppendAdd();
}

// The rule for a binary operator also holds here: an operand must come just before, so an empty
// pair of brackets is refused.
bool CdocCalc::CanAppendCloseBracket() const
{
    return CanAppendAdd() && GetOpenBrackets() >= 1;
}

// Refused after a closing bracket or a channel, as two operands need an operator between them.
bool CdocCalc::CanAppendDigit() const
{
    const LastToken last = GetLastToken();
    return last == LAST_NONE || last == LAST_NUMBER || last == LAST_INCOMPLETE;
}

bool CdocCalc::CanAppendPoint() const
{
    const LastToken last = GetLastToken();
    if (last == LAST_NONE)
        return true;
    return (last == LAST_NUMBER || last == LAST_INCOMPLETE) && !LastNumberHasPoint();
}

bool CdocCalc::AppendToken(CdocCalcTokenKind kind, const wxString& text)
{
    if (m_tokens.m_count < 0 || m_tokens.m_count >= DOC_MAX_CALC_TOKENS)
        return false;
    CdocCalcToken& token = m_tokens.m_tokens[m_tokens.m_count++];
    // The slot may still hold a deleted token, whose channel key would otherwise live on in the
    // new one.
    token.Clear();
    token.m_kind = kind;
    token.m_text = text;
    m_modified = true;
    return true;
}

bool CdocCalc::AppendKeyToken(CdocCalcTokenKind kind, int text)
{
    return AppendToken(kind, docGetCalcTokenText(text));
}

bool CdocCalc::AppendChannel(CdocField* field)
{
    // The append comes last in the condition, so a refusal leaves the list untouched. The unknown
    // text only holds the place until the letter is found below.
    if (!field || !CanAppendChannel() || !AppendKeyToken(CALC_TOKEN_CHANNEL, CALC_TEXT_UNKNOWN))
        return false;
    CdocCalcToken& token = m_tokens.m_tokens[m_tokens.m_count - 1];
    token.m_field = CdocFieldKey(field->m_key, -1, field);
    // The letter is looked up on a copy, so that the token keeps the channel
    // it was given even when that is not (yet) in the document.
    CdocCalcToken probe = token;
    probe.UpdateText(m_doc);
    token.m_text = probe.m_text;
    return true;
}

bool CdocCalc::AppendOpenBracket()
{
    return CanAppendOpenBracket() && AppendKeyToken(CALC_TOKEN_OPEN, CALC_TEXT_OPEN);
}

bool CdocCalc::AppendSqrt()
{
    return CanAppendSqrt() && AppendKeyToken(CALC_TOKEN_SQRT, CALC_TEXT_SQRT);
}

bool CdocCalc::AppendSubtract()
{
    return CanAppendSubtract() && AppendKeyToken(CALC_TOKEN_SUBTRACT, CALC_TEXT_SUBTRACT);
}

bool CdocCalc::AppendAdd()
{
    return CanAppendAdd() && AppendKeyToken(CALC_TOKEN_ADD, CALC_TEXT_ADD);
}

bool CdocCalc::AppendMultiply()
{
    return CanAppendMultiply() && AppendKeyToken(CALC_TOKEN_MULTIPLY, CALC_TEXT_MULTIPLY);
}

bool CdocCalc::AppendDivide()
{
    return CanAppendDivide() && AppendKeyToken(CALC_TOKEN_DIVIDE, CALC_TEXT_DIVIDE);
}

bool CdocCalc::AppendPower()
{
    return CanAppendPower() && AppendKeyToken(CALC_TOKEN_POWER, CALC_TEXT_POWER);
}

bool CdocCalc::AppendCloseBracket()
{
    return CanAppendCloseBracket() && AppendKeyToken(CALC_TOKEN_CLOSE, CALC_TEXT_CLOSE);
}

bool CdocCalc::AppendDigit(int digit)
{
    if (digit < 0 || digit > 9 || !CanAppendDigit())
        return false;
    // Relies on the ten digit texts standing in a row from 0 to 9.
    const wxString& text = docGetCalcTokenText(CALC_TEXT_DIGIT_0 + digit);
    if (GetLastToken() == LAST_NONE)
        return AppendToken(CALC_TOKEN_NUMBER, text);
    // Extending the final number adds no token, so it works at the limit too.
    m_tokens.m_tokens[m_tokens.m_count - 1].m_text += text;
    m_modified = true;
    return true;
}

bool CdocCalc::AppendPoint()
{
    if (!CanAppendPoint())
        return false;
    const wxString& point = docGetCalcTokenText(CALC_TEXT_POINT);
    // A number that starts with the point gets a zero in front: the keys . and 5 on an empty
    // formula make the single token 0.5.
    if (GetLastToken() == LAST_NONE)
        return AppendToken(CALC_TOKEN_NUMBER, docGetCalcTokenText(CALC_TEXT_DIGIT_0) + point);
    m_tokens.m_tokens[m_tokens.m_count - 1].m_text += point;
    m_modified = true;
    return true;
}

// Takes away a whole token, not one character: 2+123 becomes 2+. The parsed nodes stay as they
// were until the next Parse.
bool CdocCalc::DeleteLast()
{
    if (m_tokens.m_count <= 0)
        return false;
    --m_tokens.m_count;
    m_modified = true;
    return true;
}

void CdocCalc::GetFormulaText(wxString& out)
{
    out.clear();
    const int count = std::min(m_tokens.m_count, DOC_MAX_CALC_TOKENS);
    for (int i = 0; i < count; ++i) {
        CdocCalcToken& token = m_tokens.m_tokens[i];
        // The letter depends on the document as it is now, so it is looked up again for each text
        // and stored in the token, which is why this method is not const. Without a document or
        // the field, the unknown text shows.
        if (token.m_kind == CALC_TOKEN_CHANNEL)
            token.UpdateText(m_doc);
        out += token.m_text;
    }
}
