// The numeric library: one header per topic, all reached through this one.
#pragma once

#include "numlib/arrays.h"
#include "numlib/codepage.h"
#include "numlib/colornames.h"
#include "numlib/descriptivestats.h"
#include "numlib/numlibmessage.h"
#include "numlib/numtext.h"
#include "numlib/randomgenerators.h"
#include "numlib/specialfunctions.h"
#include "numlib/trees.h"
