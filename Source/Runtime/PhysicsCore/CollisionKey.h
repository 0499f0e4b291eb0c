#pragma once

// Identity of whatever owns a body (an actor) or of the part that registered it (a component), as the Engine maps
// them: an address compared only for equality, never dereferenced here. The Engine converts through the same base
// type when it registers a body and when it ignores one, so both sides agree on the address.
using FCollisionKey = const void*;
