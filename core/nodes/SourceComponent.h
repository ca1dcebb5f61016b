#pragma once

#include <memory>
#include <vector>

#include <QObject>

class ISource;

// Told when a source it listens to is destroyed.  A listener only compares
// the source it is told about with the ones it knows; it never calls into
// it (the source is half destroyed at that moment).
class ISourceListener
{
public:
    ISourceListener() : m_alive(std::make_shared<char>(0)) {}
    ISourceListener(const ISourceListener&) : ISourceListener() {}
    ISourceListener& operator=(const ISourceListener&) { return *this; }
    virtual ~ISourceListener() = default;

    virtual void SourceDestroyed(ISource* source) = 0;

private:
    friend class TSourceComponent;
    // Lets sources hold the listener weakly: a listener that dies without
    // removing itself is skipped, never called.
    std::shared_ptr<char> m_alive;
};

class ISource
{
public:
    virtual ~ISource() = default;
    virtual void AddListener(ISourceListener* listener) = 0;
    virtual void RemoveListener(ISourceListener* listener) = 0;
};

// A component that tells its listeners when it is destroyed, the last added
// first.  A listener is held once and weakly.
class TSourceComponent : public QObject, public ISource
{
    Q_OBJECT
public:
    explicit TSourceComponent(QObject* owner = nullptr);
    ~TSourceComponent() override;

    void AddListener(ISourceListener* listener) override;
    void RemoveListener(ISourceListener* listener) override;
    int ListenerCount() const;

protected:
    // Tells the listeners now, the last added first, and forgets them (a
    // node torn down before its deferred deletion); the destructor then
    // tells nobody.
    void TellListenersDestroyed();

private:
    struct Entry
    {
        ISourceListener* listener;
        std::weak_ptr<char> alive;
    };
    std::vector<Entry> m_listeners;
};
