// Calls a bound function on every element of a range: true when any call returned true (screens restyle texts
// with it).
#pragma once

template <class Iterator, class Function>
bool ApplyToAll(Iterator first, Iterator last, Function function)
{
    bool any = false;
    for (; first != last; ++first) {
        if (function(*first)) any = true;
    }
    return any;
}
