#pragma once

// The process side of a step wizard's provider (the pages come through
// IKIVFrameProvider).
class IWizardProcess
{
public:
    virtual ~IWizardProcess() = default;
    // Runs the import (or whatever the wizard finishes with).
    virtual void Execute() = 0;
    // Whether the user may leave that step; reports its own messages.
    virtual bool ValidateStep(int step) = 0;
    // The first step from which the wizard may finish.
    virtual int GetFirstFinishStep() = 0;
};
