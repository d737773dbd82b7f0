#pragma once
// A header outside every folder.
