#pragma once

// Qt Quick of this version never tells a screen reader that an item is disabled: a
// greyed-out button is announced as one that can be pressed. This gives every Qt Quick
// item an accessibility interface that adds the disabled state while the item is not
// enabled (as later Qt versions do) and announces the change. Installed once, before
// the first interface is made; safe to call again.
void installAccessibleItemStates();
