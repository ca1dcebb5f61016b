// A library below project/ that reaches up to it, and into the tests.
#include "queries/Walk.h"

#include "core/base/Model.h"
#include "project/Parent.h"
#include "resources/NamedResources.h"
#include "tests/support/Fake.h"
