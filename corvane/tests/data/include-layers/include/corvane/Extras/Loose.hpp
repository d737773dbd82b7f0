// A folder in no layer: found.
