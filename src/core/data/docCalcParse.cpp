// Parsing a formula's tokens into postfix nodes, and evaluating the nodes in
// double precision: only the result is rounded into its channel's float.
//
// Grammar, loosest first:
//   sum     = product { ("+" | "-") product }      left-associative
//   product = power { ("*" | "/") power }          left-associative
//   power   = primary { "^" primary }              left-associative: 2^3^2 is 64
//   primary = "-" primary | ("(" | "sqrt(") sum ")" | number | channel
// A negation takes the next primary only, so -2^2 is (-2)^2.
#include "data/docCalc.h"

#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cmath>

bool CdocCalc::TokenIs(CdocCalcTokenKind kind) const
{
    return m_cursor >= 0 && m_cursor < std::min(m_tokens.m_count, DOC_MAX_CALC_TOKENS) &&
           m_tokens.m_tokens[m_cursor].m_kind == kind;
}

bool CdocCalc::AppendNode(int token, int left, int right, double value)
{
    if (m_nodes.m_count < 0 || m_nodes.m_count >= DOC_MAX_CALC_NODES)
        return false;
    CdocCalcNode& node = m_nodes.m_nodes[m_nodes.m_count++];
    node = CdocCalcNode(token, left, right);
    node.m_value = value;
    return true;
}

bool CdocCalc::Parse()
{
    m_cursor = 0;
    m_nodes.m_count = 0;
    return ParseSum();
}

bool CdocCalc::ParseSum()
{
    if (!ParseProduct())
        return false;
    while (TokenIs(CALC_TOKEN_ADD) || TokenIs(CALC_TOKEN_SUBTRACT)) {
        const int left = m_nodes.m_count - 1;
        const int op = m_cursor++;
        if (!ParseProduct() || !AppendNode(op, left, m_nodes.m_count - 1))
            return false;
    }
    return true;
}

bool CdocCalc::ParseProduct()
{
    if (!ParsePower())
        return false;
    while (TokenIs(CALC_TOKEN_MULTIPLY) || TokenIs(CALC_TOKEN_DIVIDE)) {
        const int left = m_nodes.m_count - 1;
        const int op = m_cursor++;
        if (!ParsePower() || !AppendNode(op, left, m_nodes.m_count - 1))
            return false;
    }
    return true;
}

bool CdocCalc::ParsePower()
{
    if (!ParsePrimary())
        return false;
    while (TokenIs(CALC_TOKEN_POWER)) {
        const int left = m_nodes.m_count - 1;
        const int op = m_cursor++;
        if (!ParsePrimary() || !AppendNode(op, left, m_nodes.m_count - 1))
            return false;
    }
    return true;
}

bool CdocCalc::ParsePrimary()
{
    if (m_cursor < 0 || m_cursor >= std::min(m_tokens.m_count, DOC_MAX_CALC_TOKENS))
        return false;
    const int at = m_cursor;
    const CdocCalcToken& token = m_tokens.m_tokens[at];
    switch (token.m_kind) {
    case CALC_TOKEN_SUBTRACT:
        ++m_cursor;
        return ParsePrimary() && AppendNode(at, m_nodes.m_count - 1, m_nodes.m_count - 1);
    case CALC_TOKEN_OPEN:
    case CALC_TOKEN_SQRT:
        ++m_cursor;
        if (!ParseSum() || !TokenIs(CALC_TOKEN_CLOSE))
            return false;
        ++m_cursor;
        return AppendNode(at, m_nodes.m_count - 1, m_nodes.m_count - 1);
    case CALC_TOKEN_NUMBER: {
        double value = DOC_NO_VALUE;
        // A number beyond the float range is kept as no value, which every
        // step that meets it passes on.
        if (!token.GetNumber(value) || !AppendNode(at, -1, -1, std::isfinite(float(value)) ? value : DOC_NO_VALUE))
            return false;
        ++m_cursor;
        return true;
    }
    case CALC_TOKEN_CHANNEL:
        if (!AppendNode(at, -1, -1))
            return false;
        ++m_cursor;
        return true;
    default:
        return false;
    }
}

double CdocCalc::EvaluateNode(const CdocCalcNode& node, int index)
{
    // Operands always come before the node; anything else is no formula of
    // the parser's making.
    if (node.m_left >= index || node.m_right >= index || node.m_token < 0 ||
        node.m_token >= std::min(m_tokens.m_count, DOC_MAX_CALC_TOKENS))
        return DOC_NO_VALUE;
    const double l = node.m_left >= 0 ? m_nodes.m_nodes[node.m_left].m_value : 0.0;
    const double r = node.m_right >= 0 ? m_nodes.m_nodes[node.m_right].m_value : 0.0;
    if ((node.m_left >= 0 && l == DOC_NO_VALUE) || (node.m_right >= 0 && r == DOC_NO_VALUE))
        return DOC_NO_VALUE;
    CdocCalcToken& token = m_tokens.m_tokens[node.m_token];
    const bool unary = node.m_left == node.m_right;
    const bool operands = node.m_left >= 0 && node.m_right >= 0;
    switch (token.m_kind) {
    case CALC_TOKEN_NUMBER:
        return node.m_value;
    case CALC_TOKEN_CHANNEL: {
        const CdocField* field = m_doc ? m_doc->m_data.m_fields.Find(token.m_field) : nullptr;
        // A reading is the decimal it stands for: 999.97 squared is 999940.0009.
        return !field || docIsNoValue(field->m_running) ? DOC_NO_VALUE : docDecimal(field->m_running, field->m_places);
    }
    case CALC_TOKEN_ADD:
        return operands ? l + r : DOC_NO_VALUE;
    case CALC_TOKEN_SUBTRACT:
        return !operands ? DOC_NO_VALUE : unary ? -l : l - r;
    case CALC_TOKEN_MULTIPLY:
        return operands ? l * r : DOC_NO_VALUE;
    case CALC_TOKEN_DIVIDE:
        return !operands || r == 0.0 ? DOC_NO_VALUE : l / r;
    case CALC_TOKEN_POWER:
        return !operands || (l == 0.0 && r < 0.0) ? DOC_NO_VALUE : std::pow(l, r);
    case CALC_TOKEN_OPEN:
        return operands ? l : DOC_NO_VALUE;
    case CALC_TOKEN_SQRT:
        return !operands || l < 0.0 ? DOC_NO_VALUE : std::sqrt(l);
    default:
        return DOC_NO_VALUE;
    }
}

double CdocCalc::Evaluate()
{
    const int count = std::min(m_nodes.m_count, DOC_MAX_CALC_NODES);
    if (count <= 0)
        return DOC_NO_VALUE;
    for (int i = 0; i < count; ++i) {
        CdocCalcNode& node = m_nodes.m_nodes[i];
        // Every step that is not a finite number (a negative number to a
        // fractional power, an overflow) counts as no value, like any other
        // undefined step; so does one beyond what a float can hold.
        const double value = EvaluateNode(node, i);
        node.m_value = std::isfinite(float(value)) ? value : double(DOC_NO_VALUE);
    }
    return m_nodes.m_nodes[count - 1].m_value;
}
