// Precompiled header: the signal and binding machinery that every control instantiates.
#pragma once

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/signals2.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>
