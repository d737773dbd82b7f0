#pragma once
// A shared piece.
