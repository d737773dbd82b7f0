#pragma once
// A shared helper.
