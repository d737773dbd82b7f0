#pragma once
// Steps of its own folder.
