#!/bin/sh
# Stands in for a solver run that never ends (or a machine too starved to finish it).
exec sleep 60
