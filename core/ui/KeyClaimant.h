#pragma once

class QKeyEvent;

// A widget that keeps some keys for itself although a window-wide command
// has them as its shortcut: the table grid's Del clears a cell instead of
// deleting the table.  The action binder asks the focused widget and its
// ancestors before it hands a key to a command; a widget that claims the
// key must also accept the ShortcutOverride event it then receives, so
// that the key reaches it as a key press.
class IKeyClaimant
{
public:
    virtual ~IKeyClaimant() = default;
    // Whether the key, pressed while Focus (this widget or a widget inside
    // it) has the focus, belongs to this widget.
    virtual bool ClaimsKey(const QKeyEvent& key) const = 0;
};
