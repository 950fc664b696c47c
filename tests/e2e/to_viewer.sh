# Sourced by end-to-end tests once the window is up: from the program's start to the running viewer.
wait_for_intro
leave_intro
