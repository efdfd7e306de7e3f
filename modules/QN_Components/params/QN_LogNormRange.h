#pragma once

namespace QN
{

/** A range from min to max whose 0..1 mapping is logarithmic: min × (max / min) ^ p.
    The two logarithms are fixed once, when the range is made.
*/
template <typename ValueType>
juce::NormalisableRange<ValueType> LogNormRange (ValueType min, ValueType max)
{
    const ValueType a = std::log (min);
    const ValueType b = std::log (max) - std::log (min);

    // Written out rather than with jlimit so that a NaN takes the bound, as the comparisons say.
    const auto limit = [] (ValueType start, ValueType end, ValueType x)
    {
        x = x < end ? x : end;
        return x > start ? x : start;
    };

    return { min, max,
             [a, b, limit] (ValueType start, ValueType end, ValueType proportion)
             {
                 proportion = juce::jlimit (ValueType (0), ValueType (1), proportion);
                 return limit (start, end, std::exp (proportion * b + a));
             },
             [a, b, limit] (ValueType start, ValueType end, ValueType value)
             {
                 return (std::log (limit (start, end, value)) - a) / b;
             },
             [limit] (ValueType start, ValueType end, ValueType value)
             {
                 return limit (start, end, value);
             } };
}

} // namespace QN
