// Keyed index files and the nodelist lookup.
#pragma once

struct NodelistState {};
