#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// A process-wide hook: a page factory, a dialog or view a model object opens
// through the ui, a stand-in for a system service.  Each is one ProcessHook,
// kept in the function that hands it out:
//
//     StartProcessFn& hook()
//     {
//         static ProcessHook<StartProcessFn> fn;
//         return *fn;
//     }
//
// so that a ScopedProcessHooks (a program's services in main, a test
// fixture) can put back every hook as it found it:
//
//     {
//         ScopedProcessHooks scope;         // remembers every hook
//         SetStartProcessHook(recorder);    // a test's stand-in
//         ...
//     }                                     // every hook as it was
//
// Hooks are set by a program's services object and by tests, never by a
// window's constructor: a window made twice in one process then finds the
// same hooks, and a test leaves nothing behind for the next.

class AProcessHook
{
public:
    AProcessHook(const AProcessHook&) = delete;
    AProcessHook& operator=(const AProcessHook&) = delete;

    // A function that sets the hook back to the value it has now.
    virtual std::function<void()> Keeper() const = 0;
    // Sets the hook back to the value it was made with.
    virtual void Reset() = 0;
    // The bytes of the value as it lies now: any setting of the hook
    // changes them.
    virtual std::vector<unsigned char> Bytes() const = 0;
    // Whether the value lies as the one it was made with.
    virtual bool AtInitial() const = 0;

protected:
    AProcessHook();
    ~AProcessHook();
};

template <class T>
class ProcessHook final : public AProcessHook
{
public:
    ProcessHook() = default;
    explicit ProcessHook(T initial) : m_initial(initial), m_value(std::move(initial)) {}

    T& operator*() { return m_value; }
    const T& operator*() const { return m_value; }
    T* operator->() { return &m_value; }

    std::function<void()> Keeper() const override
    {
        return [hook = const_cast<ProcessHook*>(this), kept = m_value] { hook->m_value = kept; };
    }
    void Reset() override { m_value = m_initial; }
    std::vector<unsigned char> Bytes() const override { return BytesOf(m_value); }
    bool AtInitial() const override { return Bytes() == BytesOf(m_initial); }

private:
    static std::vector<unsigned char> BytesOf(const T& value)
    {
        std::vector<unsigned char> bytes(sizeof(T));
        std::memcpy(bytes.data(), static_cast<const void*>(&value), sizeof(T));
        return bytes;
    }

    T m_initial{};
    T m_value{};
};

// Remembers every process-wide hook and puts each back when it ends; a hook
// first used within its life goes back to the value it was made with.
// Scopes nest as blocks do.
class ScopedProcessHooks
{
public:
    ScopedProcessHooks();
    ~ScopedProcessHooks();
    ScopedProcessHooks(const ScopedProcessHooks&) = delete;
    ScopedProcessHooks& operator=(const ScopedProcessHooks&) = delete;

private:
    std::vector<std::function<void()>> m_keepers;
    std::size_t m_known = 0;
};

// The process-wide hooks as they are at its making: Changed tells whether
// any was set since (a hook first used since counts when it no longer
// holds its first value).  The window checks of the tests take one before
// a window is built, so that a constructor that sets a hook is named.
class ProcessHooksSnapshot
{
public:
    ProcessHooksSnapshot();
    bool Changed() const;

private:
    std::vector<std::vector<unsigned char>> m_bytes;
};
