#pragma once

// A recordset reading rows through a live statement of a connection. The connection tells it when
// the rows must be read to the end (before a write or a schema change) and when the connection
// closes under it.
class ConnectionReader {
public:
    virtual void finishReading() = 0;
    virtual void detach() = 0;

protected:
    ~ConnectionReader() = default;
};
