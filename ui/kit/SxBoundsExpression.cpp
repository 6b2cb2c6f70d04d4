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

    juce::RelativeRectangle(expressionText).applyToComponent(*component);
}

juce::String getBoundsExpression(const juce::Component* component)
{
    if (component == nullptr)
        return {};
    return component->getProperties()[boundsExpressionProperty].toString();
}
