#include "ui/kit/SxBoundsExpression.h"

namespace
{
    const juce::Identifier boundsExpressionProperty("sxBoundsExpression");

    // Splits at the commas that are not inside a function call's brackets.
    juce::StringArray splitTopLevelTerms(const juce::String& text)
    {
        juce::StringArray terms;
        int depth = 0;
        auto termStart = text.getCharPointer();
        for (auto p = termStart; ! p.isEmpty(); ++p)
        {
            if (*p == '(')
                ++depth;
            else if (*p == ')')
                --depth;
            else if (*p == ',' && depth == 0)
            {
                terms.add(juce::String(termStart, p));
                termStart = p + 1;
            }
        }
        terms.add(juce::String(termStart));
        return terms;
    }

    bool isIdentifierCharacter(juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_'; }

    // The term with every bare symbol (not a member after ".") replaced by
    // the bracketed replacement.
    juce::String replaceBareSymbol(const juce::String& term, const juce::String& symbol, const juce::String& replacement)
    {
        juce::String result;
        int i = 0;
        while (i < term.length())
        {
            if (! isIdentifierCharacter(term[i]))
            {
                result << juce::String::charToString(term[i]);
                ++i;
                continue;
            }
            int end = i;
            while (end < term.length() && isIdentifierCharacter(term[end]))
                ++end;
            const auto word = term.substring(i, end);
            const auto before = term.substring(0, i).trimEnd();
            if (word == symbol && ! before.endsWithChar('.'))
                result << "(" << replacement << ")";
            else
                result << word;
            i = end;
        }
        return result;
    }

    // A right or bottom term such as "left + parent.width" reads the
    // component's own left, so the positioner would watch the component
    // itself and put back every move made by anyone else (an animation
    // above all). Where the left and top terms read nothing of the component
    // itself, their text stands in for "left" and "top": the same bounds, no
    // self-watch.
    juce::String withoutOwnLeftAndTop(const juce::StringArray& terms)
    {
        auto readsOwnBounds = [](const juce::String& term)
        {
            for (const char* symbol : { "left", "top", "right", "bottom", "width", "height", "x", "y" })
                if (replaceBareSymbol(term, symbol, {}) != term)
                    return true;
            return false;
        };
        // The positioner puts the component at the whole pixels that contain
        // the terms' values, and "left" then reads that whole pixel: a term
        // may stand in only when it is a whole number itself, that is when
        // it only adds and subtracts whole numbers and bounds.
        auto isWholeNumber = [](const juce::String& term)
        {
            if (term.containsAnyOf("*/"))
                return false;
            for (int i = 1; i + 1 < term.length(); ++i)
                if (term[i] == '.' && juce::CharacterFunctions::isDigit(term[i - 1])
                    && juce::CharacterFunctions::isDigit(term[i + 1]))
                    return false;
            return true;
        };
        const auto left = terms[0].trim(), top = terms[1].trim();
        auto right = terms[2], bottom = terms[3];
        const bool leftStandsAlone = ! readsOwnBounds(left) && isWholeNumber(left);
        const bool topStandsAlone = ! readsOwnBounds(top) && isWholeNumber(top);
        for (auto* term : { &right, &bottom })
        {
            if (leftStandsAlone)
                *term = replaceBareSymbol(*term, "left", left);
            if (topStandsAlone)
                *term = replaceBareSymbol(*term, "top", top);
        }
        return terms[0] + "," + terms[1] + "," + right + "," + bottom;
    }
}

bool isValidBoundsExpression(const juce::String& expressionText)
{
    const auto terms = splitTopLevelTerms(expressionText);
    if (terms.size() != 4)
        return false;

    for (const auto& term : terms)
    {
        if (term.trim().isEmpty())
            return false;
        juce::String error;
        const juce::Expression parsed(term, error);
        if (error.isNotEmpty())
            return false;
    }
    return true;
}

void setBoundsFromExpression(juce::Component* component, const juce::String& expressionText)
{
    if (component == nullptr)
        return;

    component->getProperties().set(boundsExpressionProperty, expressionText);

    if (! isValidBoundsExpression(expressionText))
    {
        component->setPositioner(nullptr);
        return;
    }

    juce::RelativeRectangle(withoutOwnLeftAndTop(splitTopLevelTerms(expressionText))).applyToComponent(*component);
}

juce::String getBoundsExpression(const juce::Component* component)
{
    if (component == nullptr)
        return {};
    return component->getProperties()[boundsExpressionProperty].toString();
}
