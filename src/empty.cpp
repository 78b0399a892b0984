// Gives every library at least one source, so a folder can grow from nothing.
