#pragma once

namespace QN
{

/** Wraps one of the framework's parameter classes so that it reports itself to the host as a
    meta parameter (juce::AudioProcessorParameter::isMetaParameter); everything else is the
    base's own.
*/
template <typename ParameterBase>
class MetaParameter : public ParameterBase
{
public:
    using ParameterBase::ParameterBase;

    ~MetaParameter() override = default;

    bool isMetaParameter() const override { return true; }
};

} // namespace QN
