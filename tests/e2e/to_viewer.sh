# Sourced by end-to-end tests once the window is up: from the program's start to the running viewer.
sleep 1
