#pragma once

// The von Bertalanffy growth parameters a length analysis carries, as its
// charts read them (growth curves over length frequencies, lengths turned
// into relative ages).
class IGrowthParameters
{
public:
    virtual ~IGrowthParameters() = default;
    virtual double GetLinf() const = 0;
    virtual double GetK() const = 0;
    virtual double GetSS() const = 0;
    virtual double GetSL() const = 0;
    virtual double GetC() const = 0;
    virtual double GetWP() const = 0;
    virtual double GetT0() const = 0;
    virtual bool GetUseT0() const = 0;
    virtual bool GetSeasonal() const = 0;
};
